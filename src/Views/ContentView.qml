import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellora.Views

// The content of every window: owns the window's state, draws the title-bar strip with the
// toolbar, lays out the four regions, applies the user's light or dark choice and presents the
// About sheet. It starts the window's start-up sequence.
Rectangle {
    id: root
    property alias viewState: windowState
    // The application's updater, for the "Check for Updates…" item; without one the item is off.
    property QtObject updater: null
    property bool showAbout: false
    // "New Window" was chosen: the window group opens another window with a state of its own.
    signal newWindowRequested()
    readonly property bool isDark: AppearancePreference.isDark
    // The window cannot be made smaller than this.
    readonly property size minimumSize: Qt.size(1100, 720)
    readonly property real titleBarHeight: 52

    color: AppTheme.surface
    // The standard controls (the search field, the scope picker, the sheet's Close button, menus,
    // tooltips, scroll bars) follow the scheme as the platform's own controls do: every role they
    // draw with, so that none keeps the light default in the dark scheme.
    palette.window: AppTheme.surface
    palette.windowText: AppTheme.ink
    palette.base: AppTheme.surface
    palette.text: AppTheme.ink
    palette.placeholderText: AppTheme.inkTertiary
    palette.button: AppTheme.canvas
    palette.buttonText: AppTheme.ink
    palette.mid: AppTheme.strokeStrong
    palette.dark: AppTheme.paneStroke
    palette.highlight: AppTheme.accent
    palette.highlightedText: "white"
    palette.toolTipBase: AppTheme.surface
    palette.toolTipText: AppTheme.ink

    ViewState { id: windowState }

    // The preference is shared by all windows, so every root view binds the same value; a closing
    // window must not put back an older one.
    Binding {
        target: AppTheme
        property: "dark"
        value: root.isDark
        restoreMode: Binding.RestoreNone
    }

    WindowChrome {
        id: chrome
        objectName: "windowChrome"
        titleBarHeight: root.titleBarHeight
        titleBarColor: AppTheme.titleBarWindowColor
        windowButtons: [windowButtons.closeButton, windowButtons.minimizeButton, windowButtons.zoomButton]
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "titleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: root.titleBarHeight
            color: AppTheme.titleBar

            WindowButtons {
                id: windowButtons
                chrome: chrome
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            ApplicationMenu {
                objectName: "applicationMenuButton"
                anchors.left: windowButtons.right
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                updater: root.updater
                onAboutRequested: root.showAbout = true
                onNewWindowRequested: root.newWindowRequested()
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                ToolbarButton {
                    objectName: "appearanceButton"
                    symbol: root.isDark ? "sun.max" : "moon"
                    label: root.isDark ? qsTr("Light") : qsTr("Dark")
                    help: root.isDark ? qsTr("Switch to Light mode") : qsTr("Switch to Dark mode")
                    onClicked: AppearancePreference.store(AppearancePreference.isDark ? "light" : "dark")
                }
                ToolbarButton {
                    objectName: "aboutButton"
                    symbol: "info.circle"
                    label: qsTr("About")
                    help: qsTr("About Pellora")
                    onClicked: root.showAbout = true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            SidebarView {
                objectName: "sidebar"
                viewState: windowState
                Layout.preferredWidth: 240
                Layout.minimumWidth: 240
                Layout.maximumWidth: 240
                Layout.fillHeight: true
            }
            Rectangle {
                objectName: "sidebarDivider"
                color: AppTheme.stroke
                Layout.preferredWidth: 1
                Layout.minimumWidth: 1
                Layout.maximumWidth: 1
                Layout.fillHeight: true
            }
            Rectangle {
                objectName: "canvas"
                color: AppTheme.canvas
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    DualBrowserView {
                        id: dualBrowser
                        objectName: "dualBrowser"
                        viewState: windowState
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: 12
                    }
                    TransferQueueView {
                        objectName: "transferQueue"
                        viewState: windowState
                        // Tall enough to scroll before the browser panes give up their minimum
                        // height in the smallest window.
                        maximumHeight: root.minimumSize.height - root.titleBarHeight - statusBar.implicitHeight
                                       - dualBrowser.Layout.minimumHeight - 2 * dualBrowser.Layout.margins
                                       - Layout.bottomMargin
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.bottomMargin: 8
                    }
                }
            }
        }
        StatusBarView {
            id: statusBar
            objectName: "statusBar"
            viewState: windowState
            Layout.fillWidth: true
        }
    }

    // The About sheet: modal over the window, in the window's scheme, a fresh view each time.
    Popup {
        id: aboutSheet
        objectName: "aboutSheet"
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape
        // A hairline edge around the sheet's own background.
        padding: 1
        // A popup sits in the window's overlay, outside the root view's palette.
        palette: root.palette
        x: Math.round((root.width - width) / 2)
        y: root.titleBarHeight
        onClosed: root.showAbout = false
        background: Rectangle {
            color: AppTheme.surface
            border.color: AppTheme.strokeStrong
        }
        contentItem: Loader {
            active: root.showAbout
            sourceComponent: AboutView {
                objectName: "aboutView"
                onDismissed: root.showAbout = false
            }
        }
    }
    onShowAboutChanged: showAbout ? aboutSheet.open() : aboutSheet.close()

    Component.onCompleted: windowState.startStartupSequence()

    // A toolbar button: the symbol above its label, 52 wide, the whole rectangle clickable.
    component ToolbarButton: AbstractButton {
        id: button
        property string symbol
        property string label
        property string help

        implicitWidth: 52
        implicitHeight: contentItem.implicitHeight
        padding: 0
        hoverEnabled: true
        background: null
        ToolTip.visible: hovered && help.length > 0
        ToolTip.delay: 250
        ToolTip.text: help

        contentItem: Column {
            spacing: 2
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: button.symbol
                color: AppTheme.ink
                size: 13
                weight: "medium"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.label
                textFormat: Text.PlainText
                color: AppTheme.ink
                font.pixelSize: 9
                font.weight: Font.Medium
            }
        }
    }
}
