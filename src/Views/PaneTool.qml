import QtQuick
import Pellora.Views

// One of the small square tool buttons in a pane's header. Without an action it is disabled and
// drawn faded.
FallThroughButton {
    id: tool

    property string symbol
    property bool highlighted: false
    // A function, or null for a disabled tool.
    property var action: null

    width: 24
    height: 24
    clickable: action !== null
    opacity: clickable ? 1 : 0.45
    onClicked: if (action) action()

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: tool.highlighted ? AppTheme.accentSoft : AppTheme.surface
        border.width: 1
        border.color: tool.highlighted ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.35)
                                       : AppTheme.stroke
    }
    Icon {
        anchors.centerIn: parent
        name: tool.symbol
        size: 11
        weight: "semibold"
        color: tool.highlighted ? AppTheme.accent : AppTheme.inkSecondary
    }
}
