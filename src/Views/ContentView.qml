import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The content of every window: owns the window's state and lays out its four regions.
Rectangle {
    id: root
    property alias viewState: windowState
    color: AppTheme.surface

    ViewState { id: windowState }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            SidebarView {
                viewState: windowState
                Layout.preferredWidth: 240
                Layout.fillHeight: true
            }
            Rectangle {
                color: AppTheme.stroke
                Layout.preferredWidth: 1
                Layout.fillHeight: true
            }
            Rectangle {
                color: AppTheme.canvas
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    DualBrowserView {
                        viewState: windowState
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: 12
                    }
                    TransferQueueView {
                        viewState: windowState
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.bottomMargin: 8
                    }
                }
            }
        }
        StatusBarView {
            viewState: windowState
            Layout.fillWidth: true
        }
    }

    Component.onCompleted: windowState.startStartupSequence()
}
