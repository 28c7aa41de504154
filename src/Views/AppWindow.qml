import QtQuick
import QtQuick.Window
import Pellora.Views

// One window of the application: 1280 × 820 at first, never smaller than 1100 × 720.
Window {
    width: 1280
    height: 820
    minimumWidth: 1100
    minimumHeight: 720
    visible: true
    title: "Pellora"

    ContentView {
        anchors.fill: parent
    }
}
