import QtQuick
import QtQuick.Controls
import Pellora.Views

// The application menu, in the title-bar strip where the platform has no menu bar of its own.
AbstractButton {
    id: menuButton
    property QtObject updater: null
    signal aboutRequested()
    signal newWindowRequested()

    padding: 6
    hoverEnabled: true
    onClicked: menu.open()

    contentItem: Text {
        text: qsTr("Pellora")
        textFormat: Text.PlainText
        color: AppTheme.ink
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        radius: 5
        color: menuButton.down || menu.visible ? AppTheme.strokeStrong
                                               : menuButton.hovered ? AppTheme.stroke : "transparent"
    }

    Menu {
        id: menu
        objectName: "applicationMenu"
        y: menuButton.height
        // A popup sits in the window's overlay and would keep the scheme it was made in.
        palette: menuButton.palette

        MenuItem {
            objectName: "aboutItem"
            text: qsTr("About Pellora")
            onTriggered: menuButton.aboutRequested()
        }
        CheckForUpdatesMenuItem {
            objectName: "checkForUpdatesItem"
            updater: menuButton.updater
        }
        MenuSeparator {}
        MenuItem {
            id: newWindowItem
            objectName: "newWindowItem"
            text: qsTr("New Window")
            onTriggered: menuButton.newWindowRequested()

            Text {
                objectName: "newWindowShortcutText"
                anchors.right: parent.right
                anchors.rightMargin: parent.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                text: newWindowShortcut.nativeText
                textFormat: Text.PlainText
                font: parent.font
                color: newWindowItem.highlighted ? newWindowItem.palette.highlightedText : AppTheme.inkTertiary
            }
        }
    }

    // The window's own shortcut for the menu's command, also while the menu is closed.
    Shortcut {
        id: newWindowShortcut
        sequence: "Ctrl+N"
        onActivated: menuButton.newWindowRequested()
    }
}
