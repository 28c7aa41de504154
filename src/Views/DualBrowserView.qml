import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The middle band of the window: phone pane, transfer buttons, local pane; and, while it is on
// screen, the window's Ctrl+A and Escape shortcuts.
Item {
    id: root
    // The window's state ("state" is taken by Item).
    required property ViewState viewState

    Layout.minimumHeight: 320
    implicitHeight: 320

    RowLayout {
        anchors.fill: parent
        spacing: 10

        AndroidBrowserPane {
            objectName: "androidBrowserPane"
            viewState: root.viewState
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
        }
        TransferButtons {
            viewState: root.viewState
            Layout.alignment: Qt.AlignVCenter
        }
        MacBrowserPane {
            objectName: "macBrowserPane"
            viewState: root.viewState
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
        }
    }

    KeyShortcuts {
        objectName: "keyShortcuts"
        viewState: root.viewState
    }
}
