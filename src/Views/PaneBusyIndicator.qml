import QtQuick
import QtQuick.Controls

// The small spinner centred over a browser pane while it loads; absent otherwise.
BusyIndicator {
    anchors.centerIn: parent
    width: 16
    height: 16
    padding: 0
    visible: running
}
