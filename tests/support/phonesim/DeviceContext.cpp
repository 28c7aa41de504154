/*
 * Holds one device's fixed parts and the table of paths whose transfers fail, guarded by a mutex
 * so that tests can add entries while transfers look them up.
 */
#include "DeviceContext.h"

namespace phonesim {

DeviceContext::DeviceContext(std::string banner, StorageRoot storage, Sandbox sandbox)
    : m_banner(std::move(banner))
    , m_storage(std::move(storage))
    , m_sandbox(std::move(sandbox)) {}

void DeviceContext::failPath(std::string_view devicePath, std::string message) {
    const auto path = StorageRoot::canonicalDevicePath(devicePath);
    std::lock_guard lock(m_mutex);
    m_failures[path ? *path : std::string(devicePath)] = std::move(message);
}

std::optional<std::string> DeviceContext::failure(std::string_view devicePath) const {
    const auto path = StorageRoot::canonicalDevicePath(devicePath);
    if (!path)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // The slash check keeps a failing /sdcard/a from also catching /sdcard/ab, while /sdcard/a/b
    // still matches.
    for (const auto& [failing, message] : m_failures)
        if (*path == failing || (path->starts_with(failing) && (*path)[failing.size()] == '/'))
            return message;
    return std::nullopt;
}

} // namespace phonesim
