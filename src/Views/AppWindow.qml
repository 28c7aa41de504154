import QtQuick
import QtQuick.Window
import Pellora.Views

// One window of the application: 1280 × 820 at first, never smaller than its content allows.
// Frameless: the content draws the title-bar strip, and the edges here resize the window.
Window {
    id: window
    // The application's updater, handed to the root view's update item.
    property QtObject updater: null
    // The window group this window belongs to; its "New Window" opens another one there.
    property QtObject windowGroup: null

    width: 1280
    height: 820
    minimumWidth: content.minimumSize.width
    minimumHeight: content.minimumSize.height
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinMaxButtonsHint | Qt.WindowCloseButtonHint
    visible: true
    title: "Pellora"

    ContentView {
        id: content
        objectName: "contentView"
        anchors.fill: parent
        updater: window.updater
        onNewWindowRequested: if (window.windowGroup) window.windowGroup.openWindow()
    }

    component ResizeGrip: MouseArea {
        property int edges
        readonly property int thickness: 4
        visible: window.visibility === Window.Windowed
        onPressed: window.startSystemResize(edges)
    }
    ResizeGrip {
        edges: Qt.LeftEdge
        cursorShape: Qt.SizeHorCursor
        width: thickness
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
    }
    ResizeGrip {
        edges: Qt.RightEdge
        cursorShape: Qt.SizeHorCursor
        width: thickness
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
    }
    ResizeGrip {
        edges: Qt.TopEdge
        cursorShape: Qt.SizeVerCursor
        height: thickness
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }
    ResizeGrip {
        edges: Qt.BottomEdge
        cursorShape: Qt.SizeVerCursor
        height: thickness
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
    ResizeGrip {
        edges: Qt.TopEdge | Qt.LeftEdge
        cursorShape: Qt.SizeFDiagCursor
        width: 2 * thickness; height: 2 * thickness
        anchors { left: parent.left; top: parent.top }
    }
    ResizeGrip {
        edges: Qt.TopEdge | Qt.RightEdge
        cursorShape: Qt.SizeBDiagCursor
        width: 2 * thickness; height: 2 * thickness
        anchors { right: parent.right; top: parent.top }
    }
    ResizeGrip {
        edges: Qt.BottomEdge | Qt.LeftEdge
        cursorShape: Qt.SizeBDiagCursor
        width: 2 * thickness; height: 2 * thickness
        anchors { left: parent.left; bottom: parent.bottom }
    }
    ResizeGrip {
        edges: Qt.BottomEdge | Qt.RightEdge
        cursorShape: Qt.SizeFDiagCursor
        width: 2 * thickness; height: 2 * thickness
        anchors { right: parent.right; bottom: parent.bottom }
    }
}
