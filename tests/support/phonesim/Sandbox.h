#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace phonesim {

class ChildProcess;

// The device's userland: a /system (mksh as sh, toybox applets, getprop, a df that reports the
// device's size, passwd and group files) and a /data, written under a runtime folder, and the
// bubblewrap command line that runs a shell command with the storage bound at /sdcard.
class Sandbox {
public:
    Sandbox(const std::string& runtimeFolder, const std::string& storageFolder,
            const std::map<std::string, std::string>& properties, int64_t storageBytes);

    // Runs `shellCommand` with /system/bin/sh -c, or an interactive shell when it is empty.
    std::vector<std::string> command(const std::string& shellCommand, const std::string& term) const;

    // The computer side went away, so the sandbox started with command() ends as on a phone: the
    // shell hears SIGHUP and loses its pipes; whatever still runs after `grace` is killed.
    static void hangUp(ChildProcess& sandbox, std::chrono::milliseconds grace = std::chrono::seconds(1));

private:
    std::string m_system;
    std::string m_data;
    std::string m_storage;
};

} // namespace phonesim
