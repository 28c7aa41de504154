import QtQuick
import Pellora.Views

// The thin separator line between the pane's rows.
Rectangle {
    implicitHeight: 1
    color: AppTheme.stroke
}
