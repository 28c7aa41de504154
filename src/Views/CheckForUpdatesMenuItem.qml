import QtQuick
import QtQuick.Controls
import Pellora.Views

// Starts a user-initiated update check; off while the updater says no check can start.
MenuItem {
    property QtObject updater: null

    text: qsTr("Check for Updates\u2026")
    enabled: updater !== null && updater.canCheckForUpdates
    // The window's palette gives every state the one ink colour; greyed out when off.
    palette.disabled.text: AppTheme.inkTertiary
    onTriggered: updater.checkForUpdates()
}
