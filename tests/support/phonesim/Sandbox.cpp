/*
 * Builds the folders a simulated phone's shell lives in and the bubblewrap command line that runs
 * it there. The constructor writes the system and data folders once; command() only assembles
 * arguments that mount them with the storage, so it can be called for any number of shells. A
 * process started from those arguments is ended through hangUp(), which relies on the process tree
 * bubblewrap makes. Setup failures throw, so a constructed object has its folders and written
 * files in place.
 */
#include "Sandbox.h"

#include "AndroidIds.h"
#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace phonesim {

namespace {

const QString toybox = QStringLiteral("/usr/bin/toybox");
const QString mksh = QStringLiteral("/usr/bin/mksh");
const std::string bwrap = "/usr/bin/bwrap";

// Started without arguments, toybox prints the names of its applets. The static keeps the list, so
// it runs once per process; if the lambda throws, the list stays unset and the next call tries
// again.
QStringList toyboxApplets() {
    static const QStringList applets = [] {
        QProcess process;
        process.start(toybox, {});
        if (!process.waitForFinished(10'000) || process.exitCode() != 0)
            throw std::runtime_error("toybox does not run: install the toybox package");
        return QString::fromUtf8(process.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    }();
    return applets;
}

void writeFile(const QString& path, const QByteArray& contents, bool executable = false) {
    QFile file(path);
    // A fresh file, never written through whatever link might stand there.
    QFile::remove(path);
    // NewOnly makes the open fail if something has appeared at the path since the removal, and a
    // short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                            QFileDevice::ExeOther);
}

QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/phonesim/system/bin/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing resource " + name.toStdString());
    return file.readAll();
}

// Gives the text of the group file or of the passwd file from one table, so names and ids agree in
// both. The media_rw entry becomes "media_rw:x:ID:u0_a123" as a group, and
// "media_rw:x:ID:ID::/:/system/bin/sh" as a user, whose group id equals its user id.
QByteArray accounts(bool groups) {
    struct Account {
        const char* name;
        uint32_t id;
        const char* members;
    };
    const Account all[] = {
        {"root", android::rootId, ""},
        {"system", android::systemId, ""},
        {"media_rw", android::mediaRwId, "u0_a123"},
        {"shell", android::shellId, ""},
        {"everybody", android::everybodyId, "u0_a123"},
        {"u0_a123", android::storageOwnerId, ""},
    };
    QByteArray text;
    for (const auto& a : all) {
        const QByteArray id = QByteArray::number(a.id);
        if (groups)
            text += QByteArray(a.name) + ":x:" + id + ':' + a.members + '\n';
        else
            text += QByteArray(a.name) + ":x:" + id + ':' + id + "::/:/system/bin/sh\n";
    }
    return text;
}

// The oldest child of a process (its first thread's, as bubblewrap has only one), or 0.
pid_t firstChild(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    // Extraction fails when the process is gone or has no child, and both cases give 0.
    return children >> child ? child : 0;
}

} // namespace

Sandbox::Sandbox(const std::string& runtimeFolder, const std::string& storageFolder,
                 const std::map<std::string, std::string>& properties, int64_t storageBytes)
    : m_system(runtimeFolder + "/system")
    , m_data(runtimeFolder + "/data")
    , m_storage(storageFolder) {
    const QString system = QString::fromStdString(m_system);
    const QString bin = system + QStringLiteral("/bin/");
    // These folders must exist before anything is linked or written into them, and before
    // command() names them as bind sources.
    if (!QDir().mkpath(bin) || !QDir().mkpath(system + QStringLiteral("/etc")) ||
        !QDir().mkpath(QString::fromStdString(m_data) + QStringLiteral("/local/tmp")))
        throw std::runtime_error("cannot create the device's folders under " + runtimeFolder);

    QFile::link(mksh, bin + QStringLiteral("sh"));
    QFile::link(toybox, bin + QStringLiteral("toybox"));
    // df is left out because a script takes that name below, and a name with a slash could not be
    // a single entry in bin. Should toybox list a getprop, its link is removed by writeFile()
    // before the script is written, so the links have to come first.
    for (const QString& applet : toyboxApplets())
        if (applet != QLatin1String("df") && !applet.contains(QLatin1Char('/')))
            QFile::link(toybox, bin + applet);
    for (const QString& script : {QStringLiteral("getprop"), QStringLiteral("df")})
        writeFile(bin + script, resource(script), true);

    QByteArray buildProp;
    for (const auto& [key, value] : properties)
        buildProp += QByteArray::fromStdString(key) + '=' + QByteArray::fromStdString(value) + '\n';
    writeFile(system + QStringLiteral("/build.prop"), buildProp);
    writeFile(system + QStringLiteral("/etc/passwd"), accounts(false));
    writeFile(system + QStringLiteral("/etc/group"), accounts(true));
    // Whole kilobytes, rounded down: the default 64'000'000'000 bytes become 62500000.
    writeFile(system + QStringLiteral("/etc/storage_size_kb"),
              QByteArray::number(storageBytes / 1024) + '\n');
    // The phone keeps the computer's time zone, as a phone lying next to it would.
    const QString zone = QFileInfo(QStringLiteral("/etc/localtime")).canonicalFilePath();
    // Of the host's root only /usr is mounted inside, so a link to a zone file elsewhere would
    // lead nowhere. A host without /etc/localtime gives an empty path and gets no link either.
    if (zone.startsWith(QLatin1String("/usr/")))
        QFile::link(zone, system + QStringLiteral("/etc/localtime"));
}

// Bubblewrap carries out the mount options in the order given, so a mount point has to be made
// before something is bound on it, and the root can turn read-only only after the last one.
std::vector<std::string> Sandbox::command(const std::string& shellCommand, const std::string& term) const {
    const std::string owner = std::to_string(android::storageOwnerId);
    const std::string group = std::to_string(android::storageGroupId);
    // clang-format off
    std::vector<std::string> argv = {
        bwrap,
        // One unprivileged user owns storage inside, as the FUSE daemon shows an app's files.
        "--unshare-user", "--uid", owner, "--gid", group,
        "--unshare-pid", "--unshare-net", "--unshare-ipc", "--unshare-uts", "--hostname", "localhost",
        "--die-with-parent",
        "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
        "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp",
        "--ro-bind", m_system, "/system", "--symlink", "system/etc", "/etc",
        "--bind", m_data, "/data",
        "--dir", "/storage/emulated", "--dir", "/storage/self",
        "--symlink", "/storage/emulated/0", "/storage/self/primary",
        // Bound last: toybox df names the last mount of a device, and must name this one.
        "--bind", m_storage, "/storage/emulated/0", "--bind", m_storage, "/sdcard",
        // Android's root is read-only too.
        "--remount-ro", "/", "--chdir", "/",
        "--clearenv", "--setenv", "PATH", "/system/bin", "--setenv", "HOME", "/",
        "--setenv", "TMPDIR", "/data/local/tmp", "--setenv", "ANDROID_ROOT", "/system",
        "--setenv", "ANDROID_DATA", "/data", "--setenv", "EXTERNAL_STORAGE", "/sdcard",
        "--setenv", "HOSTNAME", "localhost",
        // Bionic is UTF-8 throughout; glibc's toybox needs the locale to print names as they are.
        "--setenv", "LANG", "C.UTF-8",
    };
    // clang-format on
    if (!term.empty())
        argv.insert(argv.end(), {"--setenv", "TERM", term});
    // --clearenv has wiped the host's environment, so its TZ has to be passed on by name.
    if (const char* tz = std::getenv("TZ"))
        argv.insert(argv.end(), {"--setenv", "TZ", tz});
    // What follows "--" is the program to run. The command travels as a single argument after -c,
    // so its quotes and spaces are left for the sandbox's shell to interpret.
    argv.insert(argv.end(), {"--", "/system/bin/sh"});
    if (!shellCommand.empty())
        argv.insert(argv.end(), {"-c", shellCommand});
    return argv;
}

// The shell is looked up only while the child still runs, which a negative poll() tells. If either
// lookup gives 0 no signal is sent, and the closed pipes and the grace period do the rest.
void Sandbox::hangUp(ChildProcess& sandbox, std::chrono::milliseconds grace) {
    // bwrap, then its init (pid 1 inside), then the shell (pid 2), the one a phone's daemon signals.
    if (const pid_t init = sandbox.poll() < 0 ? firstChild(sandbox.pid()) : 0)
        if (const pid_t shell = firstChild(init))
            ::kill(shell, SIGHUP);
    // Without its pipes the shell reads an end of input and its writes fail, which can also stop a
    // program that ignores SIGHUP.
    sandbox.closeStdin();
    sandbox.closeStdout();
    sandbox.closeStderr();
    // A child that ends within the grace period needs nothing more; otherwise it is killed and
    // then waited for, so the call does not return before it has ended.
    if (!sandbox.waitFor(grace)) {
        sandbox.kill();
        sandbox.wait();
    }
}

} // namespace phonesim
