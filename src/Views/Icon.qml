import QtQuick

// A symbol of the icon set by its platform name, drawn at `size` points in `color`.
Image {
    id: icon
    property string name
    property color color: "black"
    property real size: 13
    // "regular", "medium", "semibold" or "bold": the stroke weight of the symbol.
    property string weight: "regular"

    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name.length > 0 ? "image://icon/" + name + "/" + weight + "/" + color.toString().replace("#", "") : ""
}
