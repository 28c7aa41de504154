// The simulated phone, driven through the bare adb client: states, shell, push and pull, controls.
#include "phonesim/AdbFixture.h"
#include "phonesim/StorageRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace phonesim;
using namespace std::chrono_literals;

namespace {

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder with its contents, by relative path.
QMap<QString, QByteArray> tree(const QString& root) {
    QMap<QString, QByteArray> files;
    const QDir base(root);
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        files.insert(base.relativeFilePath(path), readFile(path));
    }
    return files;
}

QStringList shell(const Device& device, const QStringList& arguments) {
    return QStringList{QStringLiteral("-s"), device.serial(), QStringLiteral("shell")} + arguments;
}

QStringList onDevice(const Device& device, const QString& command, const QStringList& arguments) {
    return QStringList{QStringLiteral("-s"), device.serial(), command} + arguments;
}

} // namespace

class PhonesimTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storagePathsStayInside_data() {
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<bool>("followLast");
        QTest::addColumn<QString>("expected"); // below the storage folder; "-" when refused

        QTest::newRow("the folder") << "/sdcard" << true << "";
        QTest::newRow("the folder, slash") << "/sdcard/" << true << "";
        QTest::newRow("emulated alias") << "/storage/emulated/0/DCIM/a.txt" << true << "DCIM/a.txt";
        QTest::newRow("self alias") << "/storage/self/primary/DCIM" << true << "DCIM";
        QTest::newRow("slashes and dots") << "/sdcard//DCIM/./a.txt" << true << "DCIM/a.txt";
        QTest::newRow("missing file") << "/sdcard/New/file.bin" << true << "New/file.bin";
        QTest::newRow("climbing back in") << "/sdcard/DCIM/../DCIM/a.txt" << true << "DCIM/a.txt";
        QTest::newRow("link inside") << "/sdcard/inside/a.txt" << true << "DCIM/a.txt";
        QTest::newRow("link outside itself") << "/sdcard/outside" << false << "outside";
        QTest::newRow("parent") << "/sdcard/.." << true << "-";
        QTest::newRow("parent's sibling") << "/sdcard/../outside/secret.txt" << true << "-";
        QTest::newRow("climbing from a missing folder") << "/sdcard/gone/../../outside" << true << "-";
        QTest::newRow("relative link outside") << "/sdcard/outside/secret.txt" << true << "-";
        QTest::newRow("followed link outside") << "/sdcard/outside" << true << "-";
        QTest::newRow("absolute link") << "/sdcard/etc/passwd" << true << "-";
        QTest::newRow("not storage") << "/etc/passwd" << true << "-";
        QTest::newRow("prefix only") << "/sdcardx/a" << true << "-";
        QTest::newRow("relative") << "sdcard/DCIM" << true << "-";
    }
    void storagePathsStayInside() {
        QFETCH(QString, devicePath);
        QFETCH(bool, followLast);
        QFETCH(QString, expected);

        QTemporaryDir top;
        const QString root = top.filePath(QStringLiteral("storage"));
        QVERIFY(writeFile(root + QStringLiteral("/DCIM/a.txt"), "a"));
        QVERIFY(writeFile(top.filePath(QStringLiteral("outside/secret.txt")), "secret"));
        QVERIFY(QFile::link(QStringLiteral("DCIM"), root + QStringLiteral("/inside")));
        QVERIFY(QFile::link(QStringLiteral("../outside"), root + QStringLiteral("/outside")));
        QVERIFY(QFile::link(QStringLiteral("/etc"), root + QStringLiteral("/etc")));

        const StorageRoot storage(root.toStdString());
        const auto resolved = storage.resolve(devicePath.toStdString(), followLast);
        if (expected == QLatin1String("-")) {
            QVERIFY2(!resolved, resolved ? resolved->c_str() : "");
            return;
        }
        QVERIFY(resolved);
        QCOMPARE(QString::fromStdString(*resolved),
                 expected.isEmpty()
                     ? QString::fromStdString(storage.hostPath())
                     : QString::fromStdString(storage.hostPath()) + QLatin1Char('/') + expected);
    }

    void newFilesStayInside_data() {
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("expected"); // below the storage folder; "-" when refused

        QTest::newRow("missing parents") << "/sdcard/a/b/c.txt"
                                         << "a/b/c.txt";
        QTest::newRow("through a dangling link") << "/sdcard/dangling/x.txt"
                                                 << "-";
        QTest::newRow("through a link outside") << "/sdcard/outside/x.txt"
                                                << "-";
        QTest::newRow("next to the folder") << "/sdcard/../x.txt"
                                            << "-";
    }
    void newFilesStayInside() {
        QFETCH(QString, devicePath);
        QFETCH(QString, expected);

        QTemporaryDir top;
        const QString root = top.filePath(QStringLiteral("storage"));
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(top.filePath(QStringLiteral("outside"))));
        QVERIFY(QFile::link(QStringLiteral("../outside/later"), root + QStringLiteral("/dangling")));
        QVERIFY(QFile::link(QStringLiteral("../outside"), root + QStringLiteral("/outside")));

        const StorageRoot storage(root.toStdString());
        int error = 0;
        const auto prepared = storage.prepareFile(devicePath.toStdString(), error);
        QCOMPARE(
            QDir(top.filePath(QStringLiteral("outside"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());
        QVERIFY(!QFileInfo::exists(top.filePath(QStringLiteral("x.txt"))));
        if (expected == QLatin1String("-")) {
            QVERIFY2(!prepared, prepared ? prepared->c_str() : "");
            return;
        }
        QVERIFY(prepared);
        QCOMPARE(QString::fromStdString(*prepared),
                 QString::fromStdString(storage.hostPath()) + QLatin1Char('/') + expected);
        QVERIFY(QFileInfo(QFileInfo(QString::fromStdString(*prepared)).path()).isDir());
    }

    void listedInItsState_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("state");

        QTest::newRow("ready") << ""
                               << "device";
        QTest::newRow("unauthorized") << "unauthorized"
                                      << "unauthorized";
        QTest::newRow("offline") << "offline"
                                 << "offline";
    }
    void listedInItsState() {
        QFETCH(QString, control);
        QFETCH(QString, state);

        AdbFixture adb;
        DeviceOptions options;
        options.model = QStringLiteral("Galaxy S23 Ultra");
        Device& device = adb.addDevice(options);
        device.setUnauthorized(control == QLatin1String("unauthorized"));
        device.setOffline(control == QLatin1String("offline"));
        QVERIFY(adb.connect(device));

        const AdbResult list = adb.adb({QStringLiteral("devices"), QStringLiteral("-l")});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(
                     QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(device.serial()) +
                                            QStringLiteral("\\s+") + state + QLatin1String("\\b"),
                                        QRegularExpression::MultilineOption)),
                 qPrintable(list.out));
        if (state == QLatin1String("device"))
            QVERIFY2(list.out.contains(QLatin1String("model:Galaxy_S23_Ultra")), qPrintable(list.out));
        else
            QVERIFY(adb.adb(shell(device, {QStringLiteral("true")})).exitCode != 0);
    }

    void comesOnlineWhenAllowed_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("authorized at last") << "unauthorized";
        QTest::newRow("back online") << "offline";
    }
    void comesOnlineWhenAllowed() {
        QFETCH(QString, control);
        const bool unauthorized = control == QLatin1String("unauthorized");

        AdbFixture adb;
        Device& device = adb.addDevice();
        unauthorized ? device.setUnauthorized(true) : device.setOffline(true);
        QVERIFY(adb.connect(device));
        unauthorized ? device.setUnauthorized(false) : device.setOffline(false);
        QVERIFY(adb.waitForState(device.serial(), QStringLiteral("device"), 5s));
        QCOMPARE(adb.adb(shell(device, {QStringLiteral("echo"), QStringLiteral("hi")})).out,
                 QStringLiteral("hi\n"));

        // And a served device that goes offline is listed so, since its connection drops.
        device.setOffline(true);
        QVERIFY(adb.waitForState(device.serial(), QStringLiteral("offline"), 5s));
    }

    void twoDevicesAnswerApart() {
        AdbFixture adb;
        DeviceOptions first, second;
        first.model = QStringLiteral("Pixel 8");
        second.model = QStringLiteral("moto g");
        Device& a = adb.addDevice(first);
        Device& b = adb.addDevice(second);
        QVERIFY(adb.connect(a));
        QVERIFY(adb.connect(b));
        QVERIFY(writeFile(a.storagePath() + QStringLiteral("/only-a"), "a"));
        for (Device* device : {&a, &b}) {
            const AdbResult r =
                adb.adb(shell(*device, {QStringLiteral("getprop ro.product.model; ls /sdcard/")}));
            QCOMPARE(r.out,
                     device->model() + (device == &a ? QStringLiteral("\nonly-a\n") : QStringLiteral("\n")));
        }
    }

    void shellRuns_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("streams and status")
            << QStringList{QStringLiteral("echo out; echo err >&2; exit 3")} << "out\n"
            << "err\n"
            << 3;
        QTest::newRow("legacy: merged, no status")
            << QStringList{QStringLiteral("-x"), QStringLiteral("echo out; echo err >&2; exit 3")}
            << "out\nerr\n"
            << "" << 0;
        QTest::newRow("arguments joined by blanks")
            << QStringList{QStringLiteral("echo"), QStringLiteral("a  b"), QStringLiteral("'c'")} << "a b c\n"
            << "" << 0;
        QTest::newRow("model") << QStringList{QStringLiteral("getprop"), QStringLiteral("ro.product.model")}
                               << "Pixel 7\n"
                               << "" << 0;
        QTest::newRow("unknown property")
            << QStringList{QStringLiteral("getprop"), QStringLiteral("no.such")} << "\n"
            << "" << 0;
        QTest::newRow("sh is mksh") << QStringList{QStringLiteral("echo ${KSH_VERSION%% *}")}
                                    << "@(#)MIRBSD\n"
                                    << "" << 0;
        QTest::newRow("toybox applets")
            << QStringList{QStringLiteral("ls -l /system/bin/stat | cut -d'>' -f2")} << " /usr/bin/toybox\n"
            << "" << 0;
        QTest::newRow("one storage, two paths")
            << QStringList{QStringLiteral(
                   "echo x > /sdcard/f; cat /storage/emulated/0/f /storage/self/primary/f")}
            << "x\nx\n"
            << "" << 0;
        QTest::newRow("android owners")
            << QStringList{QStringLiteral("touch /sdcard/g; stat -c '%U %G' /sdcard/g")}
            << "u0_a123 media_rw\n"
            << "" << 0;
        QTest::newRow("data is writable")
            << QStringList{QStringLiteral("echo y > /data/local/tmp/t && cat /data/local/tmp/t")} << "y\n"
            << "" << 0;
        QTest::newRow("system is read-only")
            << QStringList{QStringLiteral("touch /system/x 2>/dev/null || echo no")} << "no\n"
            << "" << 0;
        QTest::newRow("missing command") << QStringList{QStringLiteral("nosuchtool")} << ""
                                         << "E: /system/bin/sh: nosuchtool: inaccessible or not found\n"
                                         << 127;
    }
    void shellRuns() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, exitCode);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        const AdbResult r = adb.adb(shell(device, arguments));
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, err);
        QCOMPARE(r.exitCode, exitCode);
    }

    void dfReportsTheStorageSize_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("sdcard") << "/sdcard";
        QTest::newRow("emulated") << "/storage/emulated/0";
        QTest::newRow("data") << "/data";
    }
    void dfReportsTheStorageSize() {
        QFETCH(QString, path);

        AdbFixture adb;
        DeviceOptions options;
        options.storageBytes = 32'000'000'000;
        Device& device = adb.addDevice(options);
        QVERIFY(writeFile(device.storagePath() + QStringLiteral("/Movies/clip.mp4"), randomBytes(3'000'000)));
        QVERIFY(adb.connect(device));

        const AdbResult r = adb.adb(shell(device, {QStringLiteral("df"), path}));
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Filesystem     1K-blocks Used Available Use% Mounted on"));
        const auto row =
            QRegularExpression(QStringLiteral("^/dev/fuse +31250000 +(\\d+) +(\\d+) +1% /sdcard$"))
                .match(lines[1]);
        QVERIFY2(row.hasMatch(), qPrintable(lines[1]));
        const qint64 used = row.captured(1).toLongLong();
        QVERIFY2(used >= 2930 && used < 3100, qPrintable(lines[1]));
        QCOMPARE(row.captured(2).toLongLong(), 31250000 - used);
    }

    void pushAndPullFiles() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QByteArray data = randomBytes(3'500'017);
        const QString source = local.filePath(QStringLiteral("clip.bin"));
        QVERIFY(writeFile(source, data));
        const QDateTime mtime = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(mtime, QFileDevice::FileModificationTime));
        }

        AdbResult r = adb.adb(
            onDevice(device, QStringLiteral("push"), {source, QStringLiteral("/sdcard/New/Deep/clip.bin")}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QString onPhone = device.storagePath() + QStringLiteral("/New/Deep/clip.bin");
        QCOMPARE(readFile(onPhone), data);
        QCOMPARE(QFileInfo(onPhone).lastModified(), mtime);

        const QString back = local.filePath(QStringLiteral("back.bin"));
        r = adb.adb(onDevice(device, QStringLiteral("pull"),
                             {QStringLiteral("/storage/emulated/0/New/Deep/clip.bin"), back}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(readFile(back), data);
    }

    void pushAndPullFolders() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QString source = local.filePath(QStringLiteral("Album"));
        for (int i = 0; i < 300; ++i)
            QVERIFY(writeFile(source + QStringLiteral("/%1/IMG_%2.jpg").arg(i % 7).arg(i),
                              randomBytes(i * 97 % 5000)));
        QVERIFY(writeFile(source + QStringLiteral("/big.mov"), randomBytes(2'400'000)));

        AdbResult r = adb.adb(onDevice(device, QStringLiteral("push"), {source, QStringLiteral("/sdcard/")}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(tree(device.storagePath() + QStringLiteral("/Album")), tree(source));

        const QString back = local.filePath(QStringLiteral("back"));
        QVERIFY(QDir().mkpath(back));
        r = adb.adb(onDevice(device, QStringLiteral("pull"), {QStringLiteral("/sdcard/Album"), back}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(tree(back + QStringLiteral("/Album")), tree(source));
    }

    void refusesWhatLiesOutside_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("devicePath");

        QTest::newRow("pull system file") << "pull"
                                          << "/etc/passwd";
        QTest::newRow("pull next to storage") << "pull"
                                              << "/sdcard/../system/build.prop";
        QTest::newRow("pull through a link") << "pull"
                                             << "/sdcard/outside/secret.txt";
        QTest::newRow("push next to storage") << "push"
                                              << "/sdcard/../evil.txt";
        QTest::newRow("push through a link") << "push"
                                             << "/sdcard/outside/evil.txt";
        QTest::newRow("push to system") << "push"
                                        << "/system/evil.txt";
    }
    void refusesWhatLiesOutside() {
        QFETCH(QString, command);
        QFETCH(QString, devicePath);

        AdbFixture adb;
        QTemporaryDir top;
        const QString outside = top.filePath(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + QStringLiteral("/secret.txt"), "secret"));
        DeviceOptions options;
        options.storageFolder = top.filePath(QStringLiteral("storage"));
        QVERIFY(QDir().mkpath(options.storageFolder));
        QVERIFY(
            QFile::link(QStringLiteral("../outside"), options.storageFolder + QStringLiteral("/outside")));
        Device& device = adb.addDevice(options);
        QVERIFY(adb.connect(device));

        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("evil.txt"));
        if (command == QLatin1String("push"))
            QVERIFY(writeFile(localFile, "evil"));
        const AdbResult r =
            adb.adb(onDevice(device, command,
                             command == QLatin1String("push") ? QStringList{localFile, devicePath}
                                                              : QStringList{devicePath, localFile}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QLatin1String("Permission denied")), qPrintable(r.out));
        QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("secret.txt")});
        QVERIFY(!QFileInfo::exists(top.filePath(QStringLiteral("evil.txt"))));
        if (command == QLatin1String("pull"))
            QVERIFY(!QFileInfo::exists(localFile));
        // An outside folder lists as empty, as an unreadable one does on a phone.
        QCOMPARE(adb.adb(onDevice(device, QStringLiteral("ls"), {QStringLiteral("/sdcard/outside/")})).out,
                 QString());
    }

    void failsChosenPaths_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("message");

        QTest::newRow("push") << "/sdcard/Locked/x.bin"
                              << "push"
                              << "/sdcard/Locked/x.bin"
                              << "remote couldn't create file: Permission denied";
        QTest::newRow("push below a folder") << "/sdcard/Locked"
                                             << "push"
                                             << "/storage/emulated/0/Locked/x.bin"
                                             << "remote couldn't create file: Permission denied";
        QTest::newRow("pull") << "/sdcard/Locked/x.bin"
                              << "pull"
                              << "/sdcard/Locked/x.bin"
                              << "remote open failed: Permission denied";
    }
    void failsChosenPaths() {
        QFETCH(QString, failing);
        QFETCH(QString, command);
        QFETCH(QString, devicePath);
        QFETCH(QString, message);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(writeFile(device.storagePath() + QStringLiteral("/Locked/x.bin"), "old"));
        QVERIFY(writeFile(device.storagePath() + QStringLiteral("/Open/x.bin"), "old"));
        device.failPath(failing);
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("x.bin"));
        QVERIFY(writeFile(localFile, "new"));

        const bool push = command == QLatin1String("push");
        AdbResult r = adb.adb(onDevice(
            device, command, push ? QStringList{localFile, devicePath} : QStringList{devicePath, localFile}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
        QCOMPARE(readFile(device.storagePath() + QStringLiteral("/Locked/x.bin")), QByteArray("old"));

        // Other paths still work.
        r = adb.adb(onDevice(device, command,
                             push ? QStringList{localFile, QStringLiteral("/sdcard/Open/x.bin")}
                                  : QStringList{QStringLiteral("/sdcard/Open/x.bin"), localFile}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(push ? device.storagePath() + QStringLiteral("/Open/x.bin") : localFile),
                 push ? QByteArray("new") : QByteArray("old"));
    }

    void throttledCopiesShowProgress_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("pull") << "pull";
        QTest::newRow("push") << "push";
    }
    void throttledCopiesShowProgress() {
        QFETCH(QString, command);
        constexpr qint64 size = 1'500'000;

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QByteArray data = randomBytes(size);
        const bool push = command == QLatin1String("push");
        const QString localFile = local.filePath(QStringLiteral("x.bin"));
        const QString phoneFile = device.storagePath() + QStringLiteral("/x.bin");
        QVERIFY(writeFile(push ? localFile : phoneFile, data));
        device.setThrottle(1'000'000);

        QElapsedTimer timer;
        timer.start();
        const auto client =
            adb.startAdb(onDevice(device, command,
                                  push ? QStringList{localFile, QStringLiteral("/sdcard/x.bin")}
                                       : QStringList{QStringLiteral("/sdcard/x.bin"), localFile}));
        QTest::qSleep(700);
        const qint64 partial = QFileInfo(push ? phoneFile : localFile).size();
        QVERIFY2(partial > 0 && partial < size, qPrintable(QString::number(partial)));
        QVERIFY(client->waitForFinished(10'000));
        QCOMPARE(client->exitCode(), 0);
        QVERIFY2(timer.elapsed() >= 1300, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(readFile(push ? phoneFile : localFile), data);
    }

    void unplugMidCopyAndBack_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("pull") << "pull";
        QTest::newRow("push") << "push";
    }
    void unplugMidCopyAndBack() {
        QFETCH(QString, command);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const bool push = command == QLatin1String("push");
        const QString localFile = local.filePath(QStringLiteral("x.bin"));
        const QString phoneFile = device.storagePath() + QStringLiteral("/x.bin");
        QVERIFY(writeFile(push ? localFile : phoneFile, randomBytes(4'000'000)));
        device.setThrottle(1'000'000);

        const auto client =
            adb.startAdb(onDevice(device, command,
                                  push ? QStringList{localFile, QStringLiteral("/sdcard/x.bin")}
                                       : QStringList{QStringLiteral("/sdcard/x.bin"), localFile}));
        QTest::qSleep(500);
        device.disconnect();
        QVERIFY(client->waitForFinished(10'000));
        QCOMPARE(client->exitCode(), 1);
        QCOMPARE(adb.state(device.serial()), QStringLiteral("offline"));
        if (push)
            QVERIFY(!QFileInfo::exists(phoneFile)); // no half-written file left behind

        // Plugged back in, the server's own retry finds it.
        device.setThrottle(0);
        device.reconnect();
        QVERIFY(adb.waitForState(device.serial(), QStringLiteral("device"), 15s));
        QCOMPARE(adb.adb(shell(device, {QStringLiteral("echo"), QStringLiteral("back")})).out,
                 QStringLiteral("back\n"));
    }

    void hangingUpStopsTheCommand() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        const auto client = adb.startAdb(shell(device, {QStringLiteral("sleep 1; touch /sdcard/late")}));
        QTest::qSleep(300);
        client->kill();
        client->waitForFinished(5'000);
        QTest::qSleep(1500);
        QVERIFY(!QFileInfo::exists(device.storagePath() + QStringLiteral("/late")));
    }
};

QTEST_GUILESS_MAIN(PhonesimTest)
#include "tst_phonesim.moc"
