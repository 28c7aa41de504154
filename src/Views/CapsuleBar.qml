import QtQuick

// A thin capsule track with a capsule fill growing from the leading edge. The fill is
// `fraction` of the track's width and never negative; callers cap the fraction if they must.
Item {
    id: bar
    property real fraction
    property color trackColor
    property color fillColor
    readonly property real fillWidth: Math.max(0, width * fraction)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor
    }
    Rectangle {
        width: bar.fillWidth
        height: parent.height
        radius: height / 2
        color: bar.fillColor
    }
}
