#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonesim {

// The device's shared storage: a host folder that device paths (/sdcard/…, /storage/emulated/0/…)
// map into. Every lookup resolves symlinks and ".." on the host and refuses whatever would end up
// outside the folder, or through a link that leads nowhere.
class StorageRoot {
public:
    explicit StorageRoot(const std::string& hostFolder);

    const std::string& hostPath() const { return m_root; }

    // The components of a device path below the storage folder (empty for the folder itself), or
    // none when the path is not in storage. Repeated slashes and "." are dropped.
    static std::optional<std::vector<std::string>> components(std::string_view devicePath);
    // "/sdcard/" followed by the components: one spelling for every alias of a storage path.
    static std::optional<std::string> canonicalDevicePath(std::string_view devicePath);

    // The host path a device path names, following every symlink (or all but the last component).
    // The path need not exist, but its missing part may not climb with "..".
    std::optional<std::string> resolve(std::string_view devicePath, bool followLast = true) const;
    // Like resolve, and creates the missing parent folders, each checked as it is made. The file
    // itself is left to the caller, who must not follow a symlink there (O_NOFOLLOW).
    std::optional<std::string> prepareFile(std::string_view devicePath, int& error) const;

private:
    struct Split {
        std::string existing; // resolved, inside the root
        std::vector<std::string> missing;
    };
    std::optional<Split> split(const std::vector<std::string>& components) const;
    bool contains(const std::string& realPath) const;

    std::string m_root;
};

} // namespace phonesim
