import QtQuick
import QtQuick.Controls

// Starts a user-initiated update check; off while the updater says no check can start.
MenuItem {
    property QtObject updater: null

    text: qsTr("Check for Updates\u2026")
    enabled: updater !== null && updater.canCheckForUpdates
    onTriggered: updater.checkForUpdates()
}
