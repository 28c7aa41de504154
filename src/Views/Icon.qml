import QtQuick

// A symbol of the icon set by its platform name, drawn at `size` points in `color`.
// An Item around the image, so that layouts see the symbol's size (an Image would report the
// doubled size of its source as its implicit size).
Item {
    id: icon
    property string name
    property color color: "black"
    property real size: 13
    // "regular", "medium", "semibold" or "bold": the stroke weight of the symbol.
    property string weight: "regular"
    readonly property alias source: image.source
    readonly property alias status: image.status
    readonly property alias sourceSize: image.sourceSize

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: icon.name.length > 0
                ? "image://icon/" + icon.name + "/" + icon.weight + "/" + icon.color.toString().replace("#", "") : ""
    }
}
