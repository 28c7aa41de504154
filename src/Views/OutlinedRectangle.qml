import QtQuick
import Pellora.Views

// A rounded shape filled with the surface colour and edged by a 1-point stroke: the look of
// cards and of the round symbol buttons (which pass their own fill).
Rectangle {
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.stroke
}
