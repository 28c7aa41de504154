/*
 * Fetches the primary device in the background and brings the state in line with the answer. A
 * device that newly appears gets a folder listed through browseAndroid; a failed fetch puts in the
 * disconnected placeholder and empties the phone pane.
 */
#include "ADB/ADBClient.h"
#include "Core/BackgroundWork.h"
#include "State/AppState.h"
#include "State/ErrorText.h"

QCoro::Task<> AppState::refreshDevice(bool showSpinner) {
    if (showSpinner) {
        // Only refreshes with a spinner exclude one another; a silent one neither tests nor sets
        // the flag.
        if (m_isRefreshingDevice)
            co_return;
        setIsRefreshingDevice(true);
    }
    // Read before the device is replaced, so that a poll of a phone already connected does not
    // list its folder again.
    const bool wasConnected = m_device.isConnected;
    QPointer<AppState> self(this);

    auto fetch = inBackground([] { return ADBClient::fetchPrimaryDevice(); });
    const auto fetched = co_await fetch;
    if (!self)
        co_return;

    if (fetched.value) {
        setDevice(*fetched.value);
        setDeviceStatusMessage(std::nullopt);
        if (!wasConnected) {
            QString path = PhonePath::storageRoot();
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
        setDeviceStatusMessage(errorDescription(fetched.error));
        // Whatever a listing still running brings is of a phone that is gone.
        ++m_androidListingRequests;
        setAndroidItems({});
        setIsLoadingAndroid(false);
        if (isBridgeError(fetched.error))
            setAndroidBrowseError(std::nullopt);
    }

    if (showSpinner)
        setIsRefreshingDevice(false);
}
