#pragma once

#include "Device.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace phonesim {

struct AdbResult {
    int exitCode = -1; // -1: adb did not start or was killed at the time-out
    QString out;
    QString err;
};

// A private adb server for one test run: its own port and HOME (also put into this process's
// environment, so that code running `adb` itself reaches it), simulated devices, and a clean stop
// of all of it when the fixture goes, also when a test fails. One at a time in a process, since
// the environment is the process's; construct it on the thread that will destroy it (the server
// is its child and dies with that thread).
class AdbFixture {
public:
    AdbFixture();
    ~AdbFixture();
    AdbFixture(const AdbFixture&) = delete;
    AdbFixture& operator=(const AdbFixture&) = delete;

    Device& addDevice(const DeviceOptions& options = {});
    // `adb connect`s the device and waits until adb lists it in the state its controls call for
    // (a device listed in another state is disconnected first).
    bool connect(Device& device, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // "" waits for the serial to be gone from the list.
    bool waitForState(const QString& serial, const QString& state,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The serial's state in `adb devices`, "" when it is not listed.
    QString state(const QString& serial);

    // The real adb with the private environment; stdin is /dev/null.
    AdbResult adb(const QStringList& arguments,
                  std::chrono::milliseconds timeout = std::chrono::seconds(120)) const;
    // The same, left running: for copies a test interrupts.
    std::unique_ptr<QProcess> startAdb(const QStringList& arguments) const;
    QProcessEnvironment environment() const { return m_environment; }
    quint16 serverPort() const { return m_serverPort; }
    // For tests that kill the server mid-copy; restartServer() then brings up a new one on the
    // same port, stopping first any server an adb client started meanwhile. Devices need
    // connect() again.
    qint64 serverPid() const { return m_server->processId(); }
    void restartServer();
    QString home() const { return m_home.path(); }

private:
    void exportVariable(const char* name, const QByteArray& value);
    void startServer();

    QTemporaryDir m_home;
    quint16 m_serverPort = 0;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_server;
    std::deque<std::unique_ptr<Device>> m_devices;
    std::deque<std::pair<QByteArray, std::optional<QByteArray>>> m_savedVariables;
};

} // namespace phonesim
