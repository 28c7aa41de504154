/*
 * Runs a private adb server on a free port with a temporary HOME and connects simulated devices to
 * it. The constructor changes the process environment first, copies it into m_environment and then
 * starts the server; each adb process gets that copy. Device states are read by polling `adb
 * devices`. The destructor stops the server, drops the devices and puts the environment back, in
 * that order.
 */
#include "AdbFixture.h"

#include "Loopback.h"

#include <QProcess>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace phonesim {

namespace {

const QString adbProgram = QStringLiteral("/usr/bin/adb");

// Variables that would lead adb to other keys, servers or devices than the private ones.
const char* const foreignVariables[] = {"ANDROID_SDK_HOME", "ANDROID_USER_HOME", "ANDROID_SERIAL",
                                        "ANDROID_ADB_SERVER_ADDRESS", "ADB_VENDOR_KEYS"};

} // namespace

AdbFixture::AdbFixture() {
    if (!m_home.isValid())
        throw std::runtime_error("cannot create a private HOME");
    m_serverPort = loopback::freePort();
    // These exports must come before the copy into m_environment, or the child processes would
    // miss them.
    exportVariable("ANDROID_ADB_SERVER_PORT", QByteArray::number(m_serverPort));
    exportVariable("HOME", m_home.path().toUtf8());
    for (const char* name : foreignVariables)
        if (qEnvironmentVariableIsSet(name))
            exportVariable(name, {});
    m_environment = QProcessEnvironment::systemEnvironment();
    startServer();
}

void AdbFixture::restartServer() {
    adb({QStringLiteral("kill-server")}, std::chrono::seconds(10));
    // Stops waiting for our own process, which may have been killed already; the port check below
    // also covers a server started by some other adb client.
    m_server->waitForFinished(5'000);
    // Up to 250 × 20 ms, 5 seconds, for the port to fall silent. Otherwise startServer() could
    // take the old listener for the new server.
    for (int i = 0; i < 250 && loopback::accepts(m_serverPort); ++i)
        QThread::msleep(20);
    startServer();
}

void AdbFixture::startServer() {
    m_server = std::make_unique<QProcess>();
    m_server->setProgram(adbProgram);
    // In the foreground the server stays this QProcess's child, so its pid, its state and its end
    // can be followed.
    m_server->setArguments({QStringLiteral("nodaemon"), QStringLiteral("server")});
    m_server->setProcessEnvironment(m_environment);
    m_server->setStandardInputFile(QProcess::nullDevice());
    const QString log = m_home.filePath(QStringLiteral("adb-server.log"));
    // Appending keeps the log of an earlier server after a restart.
    m_server->setStandardOutputFile(log, QIODevice::Append);
    m_server->setStandardErrorFile(log, QIODevice::Append);
    // A crashed or killed test must not leave its server behind.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server->start();
    if (!m_server->waitForStarted(10'000))
        throw std::runtime_error("cannot start adb: install the adb package");
    // A started process is not yet a listening one: the port is tried for about 10 seconds, and an
    // early exit ends the wait at once.
    for (int i = 0; i < 500 && !loopback::accepts(m_serverPort); ++i) {
        if (m_server->state() == QProcess::NotRunning)
            throw std::runtime_error("the adb server ended at once; see adb-server.log in the private HOME");
        QThread::msleep(20);
    }
    if (!loopback::accepts(m_serverPort))
        throw std::runtime_error("the adb server does not listen; see adb-server.log in the private HOME");
}

AdbFixture::~AdbFixture() {
    // Needs the private environment, which adb() takes from m_environment, to reach this server
    // and no other.
    adb({QStringLiteral("kill-server")}, std::chrono::seconds(10));
    if (!m_server->waitForFinished(5'000)) {
        m_server->kill();
        m_server->waitForFinished(5'000);
    }
    m_devices.clear();
    // Newest first, so a variable exported twice would end with the value it had before the first
    // export.
    for (auto it = m_savedVariables.rbegin(); it != m_savedVariables.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void AdbFixture::exportVariable(const char* name, const QByteArray& value) {
    const bool wasSet = qEnvironmentVariableIsSet(name);
    // The old value is recorded before the change, with nullopt for a variable that was not set,
    // so that restoring can tell unset from empty.
    m_savedVariables.emplace_back(name, wasSet ? std::optional(qgetenv(name)) : std::nullopt);
    // A null value removes the variable; an empty but non-null one sets it to "".
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

Device& AdbFixture::addDevice(const DeviceOptions& options) {
    // Each device is held by pointer, so the returned reference stays valid when more are added.
    // It ends with the fixture.
    m_devices.push_back(std::make_unique<Device>(options));
    return *m_devices.back();
}

bool AdbFixture::connect(Device& device, std::chrono::milliseconds timeout) {
    const QString serial = device.serial();
    const QString expected = device.expectedState();
    const QString current = state(serial);
    if (current == expected)
        return true;
    // The server would retry a known device only every ten seconds: start afresh instead.
    if (!current.isEmpty())
        adb({QStringLiteral("disconnect"), serial});
    // Left running while the state is polled, because the client may return much later than the
    // device is listed.
    const auto client = startAdb({QStringLiteral("connect"), serial});
    // `adb connect` waits ten seconds for an offline device, which is listed long before that.
    const bool reached = waitForState(serial, expected, timeout);
    // For "offline" the client is not waited for and is killed at once; otherwise it gets up to
    // `timeout` again, on top of the time spent polling.
    if (!client->waitForFinished(expected == QLatin1String("offline") ? 0 : int(timeout.count()))) {
        client->kill();
        client->waitForFinished(5'000);
    }
    return reached;
}

QString AdbFixture::state(const QString& serial) {
    const AdbResult result = adb({QStringLiteral("devices")}, std::chrono::seconds(10));
    for (const QString& line : result.out.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(QLatin1Char('\t'));
        // Device lines are "serial<tab>state"; the heading has no tab and so is skipped.
        if (words.size() == 2 && words[0] == serial)
            return words[1].trimmed();
    }
    return {};
}

bool AdbFixture::waitForState(const QString& serial, const QString& wanted,
                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The state is checked before the deadline, so even a zero time-out gets one look. The look
    // itself runs adb and can carry the wait past the deadline.
    for (;;) {
        if (state(serial) == wanted)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(50);
    }
}

std::unique_ptr<QProcess> AdbFixture::startAdb(const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    process->setProgram(adbProgram);
    process->setArguments(arguments);
    process->setProcessEnvironment(m_environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    process->waitForStarted(10'000);
    return process;
}

AdbResult AdbFixture::adb(const QStringList& arguments, std::chrono::milliseconds timeout) const {
    const auto process = startAdb(arguments);
    AdbResult result;
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        return result;
    // After a time-out the exit code stays -1, but whatever was printed until then is still
    // returned. A crash also leaves -1.
    if (!process->waitForFinished(int(timeout.count()))) {
        process->kill();
        process->waitForFinished(5'000);
    } else if (process->exitStatus() == QProcess::NormalExit) {
        result.exitCode = process->exitCode();
    }
    result.out = QString::fromUtf8(process->readAllStandardOutput());
    result.err = QString::fromUtf8(process->readAllStandardError());
    return result;
}

} // namespace phonesim
