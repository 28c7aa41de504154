#pragma once

#include "Sandbox.h"
#include "StorageRoot.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace phonesim {

// What the connections and services of one device share: its fixed identity and userland, and
// the controls a test turns while they run (so every member is safe to use from any thread).
class DeviceContext {
public:
    DeviceContext(std::string banner, StorageRoot storage, Sandbox sandbox);

    const std::string& banner() const { return m_banner; }
    const StorageRoot& storage() const { return m_storage; }
    const Sandbox& sandbox() const { return m_sandbox; }

    bool unauthorized() const { return m_unauthorized; }
    void setUnauthorized(bool on) { m_unauthorized = on; }
    bool offline() const { return m_offline; }
    void setOffline(bool on) { m_offline = on; }
    int64_t throttle() const { return m_throttle; }
    void setThrottle(int64_t bytesPerSecond) { m_throttle = bytesPerSecond; }
    // How many bytes of standard output a shell answer gets before it stops; -1: all of them.
    int64_t shellCut() const { return m_shellCut; }
    void setShellCut(int64_t bytes) { m_shellCut = bytes; }

    // Transfers of the path, and of everything below it, fail with `message`.
    void failPath(std::string_view devicePath, std::string message);
    std::optional<std::string> failure(std::string_view devicePath) const;

private:
    const std::string m_banner;
    const StorageRoot m_storage;
    const Sandbox m_sandbox;
    std::atomic<bool> m_unauthorized = false;
    std::atomic<bool> m_offline = false;
    std::atomic<int64_t> m_throttle = 0;
    std::atomic<int64_t> m_shellCut = -1;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_failures;
};

} // namespace phonesim
