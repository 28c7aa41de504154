/*
 * Fetches the primary device on the bridge pool, then publishes the outcome: the device with its
 * status message cleared, or the disconnected placeholder with the error's text and an empty phone
 * listing. A change from disconnected to connected also opens a folder.
 */
#include "ADB/ADBClient.h"
#include "Models/AppState.h"
#include "Models/BackgroundWork.h"
#include "Models/ErrorText.h"

QCoro::Task<> AppState::refreshDevice(bool showSpinner)
{
    if (showSpinner) {
        if (m_isRefreshingDevice)
            co_return;
        setIsRefreshingDevice(true);
    }
    const bool wasConnected = m_device.isConnected;
    QPointer<AppState> self(this);

    auto fetch = runInBackground([] { return ADBClient::fetchPrimaryDevice(); });
    std::optional<AndroidDevice> fetched;
    std::exception_ptr failure;
    bool isBridgeError = false;
    try {
        fetched = co_await fetch;
    } catch (const ADBError&) {
        failure = std::current_exception();
        isBridgeError = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The state may have been destroyed during the fetch, so no member is touched before this
    // check.
    if (!self)
        co_return;

    if (fetched) {
        setDevice(*fetched);
        setDeviceStatusMessage(std::nullopt);
        if (!wasConnected) {
            // Stays the choice when no shortcut is selected or the selected id matches none.
            QString path = QStringLiteral("/sdcard");
            for (const StorageShortcut& shortcut : m_shortcuts) {
                if (m_selectedShortcutID && shortcut.id == *m_selectedShortcutID) {
                    path = shortcut.path;
                    break;
                }
            }
            co_await browseAndroid(path);
            if (!self)
                co_return;
        }
    } else {
        setDevice(AndroidDevice::disconnectedPlaceholder());
        setDeviceStatusMessage(errorDescription(failure));
        setAndroidItems({});
        // Other exceptions leave the browse error as it was.
        if (isBridgeError)
            setAndroidBrowseError(std::nullopt);
    }

    if (showSpinner)
        setIsRefreshingDevice(false);
}
