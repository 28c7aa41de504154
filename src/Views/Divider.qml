import QtQuick
import Pellora.Views

// The window's thin separator line.
Rectangle {
    implicitHeight: 1
    color: AppTheme.stroke
}
