import QtQuick
import QtQuick.Controls
import Pellora.Views

// The window's close, minimise and zoom buttons, drawn by the app since the window is frameless.
Row {
    id: row
    // Zooms the window the platform's way.
    property WindowChrome chrome
    readonly property alias closeButton: close
    readonly property alias minimizeButton: minimize
    readonly property alias zoomButton: zoom

    spacing: 8

    WindowButton {
        id: close
        objectName: "closeButton"
        fill: "#ff5f57"
        onClicked: Window.window.close()
    }
    WindowButton {
        id: minimize
        objectName: "minimizeButton"
        fill: "#febc2e"
        onClicked: Window.window.showMinimized()
    }
    WindowButton {
        id: zoom
        objectName: "zoomButton"
        fill: "#28c840"
        onClicked: if (row.chrome) row.chrome.zoom()
    }

    component WindowButton: AbstractButton {
        property color fill
        implicitWidth: 12
        implicitHeight: 12
        padding: 0
        background: Rectangle {
            radius: width / 2
            color: parent.fill
            border.width: 0.5
            border.color: Qt.darker(parent.fill, 1.25)
        }
        contentItem: null
    }
}
