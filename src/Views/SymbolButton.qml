import QtQuick
import Pellora.Views

// A plain button labelled by one symbol, centred in a small outlined shape (a circle unless a
// corner radius is given).
PlainButton {
    id: control
    property string symbol
    property real symbolSize: 11
    property string symbolWeight: "semibold"
    property real frameSize: 24
    property real cornerRadius: frameSize / 2
    property color fillColor: AppTheme.canvas

    contentItem: OutlinedRectangle {
        implicitWidth: control.frameSize
        implicitHeight: control.frameSize
        radius: control.cornerRadius
        color: control.fillColor

        Icon {
            anchors.centerIn: parent
            name: control.symbol
            size: control.symbolSize
            weight: control.symbolWeight
            color: AppTheme.inkSecondary
        }
    }
}
