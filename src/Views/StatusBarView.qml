import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The bar along the window's bottom edge: running and waiting counts, speed and time left.
Rectangle {
    id: bar
    // The window's state ("state" is taken by Item).
    required property ViewState viewState

    color: AppTheme.sidebar
    implicitHeight: texts.implicitHeight + 14

    RowLayout {
        id: texts
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8

        StatusBarText {
            objectName: "transferCounts"
            Layout.fillWidth: true
            // The word stays singular for every count.
            text: qsTr("%1 active transfer • %2 waiting")
                  .arg(bar.viewState.activeTransferCount).arg(bar.viewState.waitingCount)
        }
        StatusBarText {
            objectName: "transferSpeed"
            text: qsTr("Speed: %1").arg(bar.viewState.transferSpeedLabel)
        }
        StatusBarText {
            objectName: "transferRemaining"
            text: qsTr("Remaining: %1").arg(bar.viewState.remainingLabel)
        }
    }

    Divider {
        anchors.top: parent.top
        width: parent.width
    }

    component StatusBarText: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.Medium
        color: AppTheme.inkSecondary
    }
}
