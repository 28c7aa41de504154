#pragma once

#include <memory>
#include <string>

namespace phonesim {

class ChildProcess;

// The device's storage helper (pellora-phonesim-storage) as a child process: it mounts the
// case-folding storage, or only keeps watch when the storage is a plain folder, and removes the
// device's runtime folder when the device goes, also when the process that holds the device dies.
class StorageServer {
public:
    // An empty mount point: no mount. Throws with the helper's own message when it cannot start.
    StorageServer(const std::string& runtimeFolder, const std::string& folder, const std::string& mountPoint);
    ~StorageServer();
    StorageServer(const StorageServer&) = delete;
    StorageServer& operator=(const StorageServer&) = delete;

    // Ends the helper. False when the mount point is still mounted afterwards, so that nothing may
    // remove the runtime folder (it would reach through into the storage folder).
    bool stop();

private:
    std::unique_ptr<ChildProcess> m_helper;
    std::string m_mountPoint;
};

} // namespace phonesim
