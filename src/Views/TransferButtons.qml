import QtQuick
import QtQuick.Controls
import Pellora.Views

// The column between the panes: copy the selection of one side into the folder open on the other.
Column {
    id: root
    required property ViewState viewState

    // One 34-point button; the tooltip is shown also while it is disabled.
    component TransferButton: Item {
        id: wrapper
        property string systemImage
        property bool active
        property string help
        signal activated()

        width: 34
        height: 34
        ToolTip.visible: hover.hovered
        ToolTip.delay: 250
        ToolTip.text: help

        HoverHandler { id: hover }

        AbstractButton {
            objectName: wrapper.objectName + "Control"
            anchors.fill: parent
            enabled: wrapper.active
            hoverEnabled: false
            padding: 0
            onClicked: wrapper.activated()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: wrapper.systemImage
                    size: 13
                    weight: "bold"
                    color: wrapper.active ? "white" : AppTheme.inkTertiary
                }
            }
            background: Rectangle {
                radius: 8
                color: wrapper.active ? AppTheme.accent : AppTheme.surface
                border.width: wrapper.active ? 0 : 1
                border.color: AppTheme.strokeStrong
            }
        }
    }

    spacing: 10

    TransferButton {
        objectName: "transferToMacButton"
        systemImage: "chevron.right"
        active: root.viewState.deviceIsConnected && root.viewState.androidHasSelection
        help: qsTr("Transfer selected Android items to Mac")
        onActivated: root.viewState.transferAndroidToMac()
    }
    TransferButton {
        objectName: "transferToAndroidButton"
        systemImage: "chevron.left"
        active: root.viewState.deviceIsConnected && root.viewState.macHasSelection
        help: qsTr("Transfer selected Mac items to Android")
        onActivated: root.viewState.transferMacToAndroid()
    }
}
