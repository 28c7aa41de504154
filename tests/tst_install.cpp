// The installed tree: what `cmake --install` puts under a prefix passes the desktop's own
// validators, and the installed program runs from its prefix alone, also once the prefix has
// been moved, without looking into the tree it was built from.
#include "support/FakeTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString applicationID = QStringLiteral(PELLORA_APPLICATION_ID);

struct Outcome {
    int exitCode = -1;
    QString output;
};

// Both streams together, for the failure message.
Outcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + u" did not finish: "_s + QString::fromUtf8(process.readAll())};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Installs the build into `prefix`; an empty text when it worked, else what went wrong.
QString install(const QString& prefix) {
    const Outcome outcome = run(QStringLiteral(PELLORA_CMAKE_COMMAND),
                                {u"--install"_s, QStringLiteral(PELLORA_BUILD_DIR), u"--prefix"_s, prefix});
    return outcome.exitCode == 0 ? QString() : outcome.output;
}

// The keys of a desktop entry's one group.
QMap<QString, QString> desktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

QString xmlElement(const QString& xml, const QString& name) {
    const QRegularExpression element(u"<%1(?: [^>]*)?>([^<]*)</%1>"_s.arg(name));
    return element.match(xml).captured(1);
}

// Every path that a traced process named in a file call, as strace logs them.
QStringList tracedPaths(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    static const QRegularExpression quoted(u"\"((?:[^\"\\\\]|\\\\.)*)\""_s);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        for (const auto& match : quoted.globalMatch(line))
            if (match.captured(1).startsWith(u'/'))
                paths.append(match.captured(1));
    return paths;
}

bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// The source and build trees as written and with their links resolved.
QStringList treeFolders() {
    QStringList folders;
    for (const QString& folder : {QStringLiteral(PELLORA_SOURCE_DIR), QStringLiteral(PELLORA_BUILD_DIR)})
        folders << QDir::cleanPath(folder) << QFileInfo(folder).canonicalFilePath();
    folders.removeDuplicates();
    return folders;
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_prefix;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        for (const QString& folder : treeFolders())
            QVERIFY2(!isInside(m_root.path(), folder), "the temporary folder lies in the tree");
        // Installed in one place and then moved: nothing may depend on the prefix it was given.
        const QString staged = m_root.filePath(u"staged"_s);
        const QString failure = install(staged);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_prefix = m_root.filePath(u"moved"_s);
        QVERIFY(QDir().rename(staged, m_prefix));
    }

    void installedFilesPassTheValidators() {
        const QString desktopFile = m_prefix + u"/share/applications/"_s + applicationID + u".desktop"_s;
        const QString metainfo = m_prefix + u"/share/metainfo/"_s + applicationID + u".metainfo.xml"_s;
        const QString icon = m_prefix + u"/share/icons/hicolor/scalable/apps/"_s + applicationID + u".svg"_s;
        QVERIFY(QFileInfo(m_prefix + u"/bin/pellora"_s).isExecutable());
        QVERIFY(QFileInfo(m_prefix + u"/share/pellora"_s).isDir());
        QVERIFY(QFileInfo(icon).isFile());

        const Outcome desktop = run(u"desktop-file-validate"_s, {desktopFile});
        QVERIFY2(desktop.exitCode == 0 && desktop.output.trimmed().isEmpty(), qPrintable(desktop.output));
        const Outcome appstream = run(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, metainfo});
        QVERIFY2(appstream.exitCode == 0, qPrintable(appstream.output));

        // The validators read each file alone: that the three name one another is checked here.
        const auto entry = desktopEntry(desktopFile);
        QCOMPARE(entry.value(u"Name"_s), u"Pellora"_s);
        QCOMPARE(entry.value(u"Comment"_s), u"Transfer files between Mac and Android"_s);
        QCOMPARE(entry.value(u"Exec"_s), u"pellora"_s);
        QCOMPARE(entry.value(u"Icon"_s), applicationID);
        QCOMPARE(entry.value(u"Categories"_s), u"Utility;FileTools;"_s);
        QFile metainfoFile(metainfo);
        QVERIFY(metainfoFile.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(metainfoFile.readAll());
        QCOMPARE(xmlElement(xml, u"id"_s), applicationID);
        QCOMPARE(xmlElement(xml, u"launchable"_s), applicationID + u".desktop"_s);
        QCOMPARE(xmlElement(xml, u"binary"_s), u"pellora"_s);
    }

    // The program runs offscreen until its window's start-up refresh and first 3-second poll
    // have both asked adb for the devices, under strace, which lists every path it touches.
    void programRunsFromItsOwnPlace_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("adbAmongResources");
        QTest::addColumn<bool>("looksIntoSourceTree");
        QTest::newRow("installed, prefix moved") << u"moved"_s << true << false;
        QTest::newRow("installed, prefix moved, adb on PATH") << u"moved"_s << false << false;
        QTest::newRow("installed into the build folder") << u"build folder"_s << false << false;
        QTest::newRow("run from the build folder") << u"build"_s << false << true;
    }
    void programRunsFromItsOwnPlace() {
        QFETCH(QString, place);
        QFETCH(bool, adbAmongResources);
        QFETCH(bool, looksIntoSourceTree);
        if (looksIntoSourceTree && sourceTreeHasADB())
            QSKIP("the source tree holds an adb, which the build folder's program would run");

        QString executable = QStringLiteral(PELLORA_EXECUTABLE);
        QString prefix;
        std::optional<QTemporaryDir> insideBuild;
        if (place == u"moved"_s) {
            prefix = m_prefix;
        } else if (place == u"build folder"_s) {
            insideBuild.emplace(QStringLiteral(PELLORA_BUILD_DIR) + u"/tests/installed-XXXXXX"_s);
            prefix = insideBuild->path();
            const QString failure = install(prefix);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        if (!prefix.isEmpty()) {
            prefix = QFileInfo(prefix).canonicalFilePath(); // as the program sees its own folder
            executable = prefix + u"/bin/pellora"_s;
        }

        // A private home, settings, cache and runtime folder: the user's own stay untouched. The
        // settings file already holds a preference, as an earlier run would have left it.
        QTemporaryDir runFolder;
        const QString home = runFolder.filePath(u"home"_s);
        QDir().mkpath(home + u"/.config/Pellora"_s);
        QDir().mkpath(runFolder.filePath(u"runtime"_s));
        QFile::setPermissions(runFolder.filePath(u"runtime"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString settingsFile = home + u"/.config/Pellora/Pellora.conf"_s;
        QSettings(settingsFile, QSettings::IniFormat).setValue(u"appearancePreference"_s, u"dark"_s);

        const QString calls = runFolder.filePath(u"adb-calls.log"_s);
        const QString adbFolder =
            adbAmongResources ? prefix + u"/share/pellora/platform-tools"_s : runFolder.filePath(u"bin"_s);
        writeScript(adbFolder + u"/adb"_s,
                    "echo \"$PPID $*\" >> '" + QFile::encodeName(calls) +
                        "'\n"
                        "[ \"$1\" = devices ] && printf 'List of devices attached\\n\\n'\n");
        const auto removeADB = qScopeGuard([&] { QFile::remove(adbFolder + u"/adb"_s); });

        QProcessEnvironment environment;
        // Only the fake adb's folder: a real adb would start a server on the user's port.
        const QString pathFolder = adbAmongResources ? runFolder.filePath(u"empty"_s) : adbFolder;
        QDir().mkpath(pathFolder);
        environment.insert(u"PATH"_s, pathFolder);
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
        environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        environment.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runFolder.filePath(u"runtime"_s));
        environment.insert(u"LANG"_s, u"C.UTF-8"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        for (const QString& name : {u"ASAN_OPTIONS"_s, u"UBSAN_OPTIONS"_s})
            if (qEnvironmentVariableIsSet(qPrintable(name)))
                environment.insert(name, qEnvironmentVariable(qPrintable(name)));

        const QString trace = runFolder.filePath(u"trace.log"_s);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(u"strace"_s, {u"-f"_s, u"-qq"_s, u"-s"_s, u"65536"_s, u"-e"_s, u"trace=%file"_s,
                                    u"-o"_s, trace, executable});
        QVERIFY(program.waitForStarted());
        // strace logs the program's start first, under the program's own process id; a killed
        // strace would leave the program running.
        const auto programID = [&] {
            QFile file(trace);
            return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').constFirst().toLongLong() : 0;
        };
        const auto stop = qScopeGuard([&] {
            if (program.state() == QProcess::NotRunning)
                return;
            if (const qint64 pid = programID(); pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            program.kill();
            program.waitForFinished();
        });

        const auto devicesCalls = [&] {
            QFile file(calls);
            QStringList lines;
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
            return lines.filter(QRegularExpression(u"^\\d+ devices$"_s));
        };
        QTRY_VERIFY_WITH_TIMEOUT(devicesCalls().size() >= 2 || program.state() == QProcess::NotRunning,
                                 120'000);
        QVERIFY2(program.state() == QProcess::Running, "the program ended before its window's poll ran");
        QCOMPARE(devicesCalls().size() >= 2, true);

        // The fake adb's parent is the program itself; strace ends with it.
        const qint64 pid = devicesCalls().constFirst().section(u' ', 0, 0).toLongLong();
        QCOMPARE(pid, programID());
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        QVERIFY(program.waitForFinished(60'000));

        QSettings settings(settingsFile, QSettings::IniFormat);
        QCOMPARE(settings.value(u"NSInitialToolTipDelay"_s).toInt(), 250);
        QCOMPARE(settings.value(u"appearancePreference"_s).toString(), u"dark"_s);

        const QStringList paths = tracedPaths(trace);
        QVERIFY2(paths.size() > 10, "strace logged no file calls");
        const QString sourceADB = QStringLiteral(PELLORA_SOURCE_DIR) + u"/src/Resources/platform-tools/adb"_s;
        QCOMPARE(paths.contains(sourceADB), looksIntoSourceTree);
        if (looksIntoSourceTree)
            return;
        // Inside the prefix, or on the way to it (resolving its links), is the program's own.
        for (const QString& path : paths)
            for (const QString& folder : treeFolders())
                QVERIFY2(!isInside(path, folder) ||
                             (!prefix.isEmpty() && (isInside(path, prefix) || isInside(prefix, path))),
                         qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
