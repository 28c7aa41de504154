// The simulated phone, driven through the bare adb client: states, shell, push and pull, controls.
#include "phonesim/AdbFixture.h"
#include "phonesim/StorageRoot.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace phonesim;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Arguments for "adb shell" on one chosen phone. The serial is named since a server may know
// several, as in twoDevicesAnswerApart. A whole command line can be passed as a single argument,
// with its semicolons and redirections left to the phone's shell.
QStringList shell(const Device& device, const QStringList& arguments) {
    return QStringList{u"-s"_s, device.serial(), u"shell"_s} + arguments;
}

// The same for adb's own commands such as push, pull and ls, where the paths follow the command as
// separate arguments and no shell on the phone splits them.
QStringList onDevice(const Device& device, const QString& command, const QStringList& arguments) {
    return QStringList{u"-s"_s, device.serial(), command} + arguments;
}

// What a phone's shared storage does (case, links) is shown on the case-folding storage only.
#define REQUIRE_CASE_FOLDING()                                                                             \
    if (defaultStorageKind() != StorageKind::caseFolding)                                                  \
    QSKIP("the storage is a plain folder in this run (PELLORA_PHONESIM_STORAGE=plain)")

// Whether anything is mounted at or below the folder.
bool mountedBelow(const QString& folder) {
    QFile mounts(u"/proc/self/mounts"_s);
    // In a mounts line the mount point is the second field, after a blank. The leading blank ties
    // the match to the start of that field, and the open end lets deeper folders match too.
    // "/tmp/a" would also match "/tmp/ab", so the caller adds a slash to keep to what lies below
    // its folder. An unreadable list counts as no mount.
    return mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(QByteArray(' ' + folder.toUtf8()));
}

// pellora-phonesim, started: its serial, or "" when it did not come up.
QString startPhone(QProcess& phone, const QProcessEnvironment& environment) {
    // The environment has to be set before start(), since a running process keeps the one it was
    // started with.
    phone.setProcessEnvironment(environment);
    phone.start(QStringLiteral(PELLORA_PHONESIM), {});
    // The wait ends early with false if the program exits without printing anything. On success
    // the process keeps running, and the caller's QProcess decides how it ends.
    if (!phone.waitForStarted() || !phone.waitForReadyRead(30'000))
        return {};
    return QString::fromUtf8(phone.readLine()).trimmed();
}

} // namespace

// Most tests follow one path: make an AdbFixture, add a device, set its controls, connect it, run
// the adb client, then compare the client's output and exit code with the files below
// storagePath() on the host. The two storage path tests skip adb and ask StorageRoot directly, and
// two others start the phone as a separate process to watch it live or die. Fixtures and folders
// are made anew for each data row, so nothing carries over from one row to the next. Several tests
// measure real time, so their sleeps, throttles and file sizes belong together and must be changed
// together.
class PhonesimTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storagePathsStayInside_data() {
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<bool>("followLast");
        QTest::addColumn<QString>("expected"); // below the storage folder; "-" when refused

        // An empty expectation means the storage folder itself, which is why a refusal needs the
        // separate mark "-".
        QTest::newRow("the folder") << u"/sdcard"_s << true << u""_s;
        QTest::newRow("the folder, slash") << u"/sdcard/"_s << true << u""_s;
        QTest::newRow("emulated alias") << u"/storage/emulated/0/DCIM/a.txt"_s << true << u"DCIM/a.txt"_s;
        QTest::newRow("self alias") << u"/storage/self/primary/DCIM"_s << true << u"DCIM"_s;
        QTest::newRow("slashes and dots") << u"/sdcard//DCIM/./a.txt"_s << true << u"DCIM/a.txt"_s;
        // Neither New nor file.bin exists, yet the path resolves: a missing name is no reason to
        // refuse, since a push has to name files that are still to be made.
        QTest::newRow("missing file") << u"/sdcard/New/file.bin"_s << true << u"New/file.bin"_s;
        QTest::newRow("climbing back in") << u"/sdcard/DCIM/../DCIM/a.txt"_s << true << u"DCIM/a.txt"_s;
        QTest::newRow("link inside") << u"/sdcard/inside/a.txt"_s << true << u"DCIM/a.txt"_s;
        QTest::newRow("absolute link inside") << u"/sdcard/absolute/a.txt"_s << true << u"DCIM/a.txt"_s;
        QTest::newRow("link to a link") << u"/sdcard/again/a.txt"_s << true << u"DCIM/a.txt"_s;
        QTest::newRow("link loop") << u"/sdcard/loop/a.txt"_s << true << u"-"_s;
        // Cancelling "a.txt/.." as text would leave the valid DCIM/a.txt. The refusal shows that
        // the walk notices a.txt is no folder before it climbs.
        QTest::newRow("file as a folder") << u"/sdcard/DCIM/a.txt/../a.txt"_s << true << u"-"_s;
        // With followLast off, the link's own place in the storage is the answer, and where it
        // points doesn't matter. The row "followed link outside" takes the same path with
        // followLast on and is refused.
        QTest::newRow("link outside itself") << u"/sdcard/outside"_s << false << u"outside"_s;
        QTest::newRow("parent") << u"/sdcard/.."_s << true << u"-"_s;
        QTest::newRow("parent's sibling") << u"/sdcard/../outside/secret.txt"_s << true << u"-"_s;
        // Climbing out is refused even when the walk passes through a name that doesn't exist,
        // where there is no real folder to look at.
        QTest::newRow("climbing from a missing folder") << u"/sdcard/gone/../../outside"_s << true << u"-"_s;
        QTest::newRow("relative link outside") << u"/sdcard/outside/secret.txt"_s << true << u"-"_s;
        QTest::newRow("followed link outside") << u"/sdcard/outside"_s << true << u"-"_s;
        QTest::newRow("absolute link") << u"/sdcard/etc/passwd"_s << true << u"-"_s;
        QTest::newRow("not storage") << u"/etc/passwd"_s << true << u"-"_s;
        // "/sdcardx" begins with the letters of "/sdcard" but is another name, so the prefix has
        // to end at a slash or at the end of the path.
        QTest::newRow("prefix only") << u"/sdcardx/a"_s << true << u"-"_s;
        QTest::newRow("relative") << u"sdcard/DCIM"_s << true << u"-"_s;
    }
    void storagePathsStayInside() {
        QFETCH(QString, devicePath);
        QFETCH(bool, followLast);
        QFETCH(QString, expected);

        QTemporaryDir top;
        // Storage and outside lie side by side in one temporary folder, so "../outside" from the
        // storage leads to a real file. The refusals therefore can't come from a missing target.
        const QString root = top.filePath(u"storage"_s);
        TreeFiles::write(root + u"/DCIM/a.txt"_s, "a");
        TreeFiles::write(top.filePath(u"outside/secret.txt"_s), "secret");
        QVERIFY(QFile::link(u"DCIM"_s, root + u"/inside"_s));
        // An absolute target holds the host's path, which the resolver has to recognise as its own
        // folder. The canonical form has links in the temporary path already resolved.
        QVERIFY(QFile::link(QFileInfo(root).canonicalFilePath() + u"/DCIM"_s, root + u"/absolute"_s));
        // The leading "./" and the closing slash are part of the case: "again" leads to "inside",
        // which leads to DCIM.
        QVERIFY(QFile::link(u"./inside/"_s, root + u"/again"_s));
        QVERIFY(QFile::link(u"loop"_s, root + u"/loop"_s));
        QVERIFY(QFile::link(u"../outside"_s, root + u"/outside"_s));
        QVERIFY(QFile::link(u"/etc"_s, root + u"/etc"_s));

        const StorageRoot storage(root.toStdString());
        const auto resolved = storage.resolve(devicePath.toStdString(), followLast);
        if (expected == QLatin1String("-")) {
            // On failure the message shows the host path that was handed out in spite of the
            // expected refusal.
            QVERIFY2(!resolved, resolved ? resolved->c_str() : "");
            return;
        }
        QVERIFY(resolved);
        // hostPath() is compared bare for the folder itself and with a slash and the rest
        // otherwise. "DCIM/a.txt", for instance, becomes the host path followed by "/DCIM/a.txt".
        QCOMPARE(QString::fromStdString(*resolved),
                 expected.isEmpty()
                     ? QString::fromStdString(storage.hostPath())
                     : QString::fromStdString(storage.hostPath()) + QLatin1Char('/') + expected);
    }

    void newFilesStayInside_data() {
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("expected"); // below the storage folder; "-" when refused

        QTest::newRow("missing parents") << u"/sdcard/a/b/c.txt"_s << u"a/b/c.txt"_s;
        // The link's target ../outside/later doesn't exist. Making the missing parents through the
        // link would create it outside the storage, which the empty listing of outside would
        // reveal.
        QTest::newRow("through a dangling link") << u"/sdcard/dangling/x.txt"_s << u"-"_s;
        QTest::newRow("through a link outside") << u"/sdcard/outside/x.txt"_s << u"-"_s;
        QTest::newRow("next to the folder") << u"/sdcard/../x.txt"_s << u"-"_s;
    }
    void newFilesStayInside() {
        QFETCH(QString, devicePath);
        QFETCH(QString, expected);

        QTemporaryDir top;
        const QString root = top.filePath(u"storage"_s);
        // outside exists but starts empty, so anything made there by mistake shows up.
        QVERIFY(QDir().mkpath(root) && QDir().mkpath(top.filePath(u"outside"_s)));
        QVERIFY(QFile::link(u"../outside/later"_s, root + u"/dangling"_s));
        QVERIFY(QFile::link(u"../outside"_s, root + u"/outside"_s));

        const StorageRoot storage(root.toStdString());
        int error = 0;
        const auto prepared = storage.prepareFile(devicePath.toStdString(), error);
        // Checked before the split into accepted and refused rows, because a refusal that had
        // already created folders outside would still be wrong.
        QCOMPARE(QDir(top.filePath(u"outside"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QVERIFY(!QFileInfo::exists(top.filePath(u"x.txt"_s)));
        if (expected == QLatin1String("-")) {
            QVERIFY2(!prepared, prepared ? prepared->c_str() : "");
            return;
        }
        QVERIFY(prepared);
        QCOMPARE(QString::fromStdString(*prepared),
                 QString::fromStdString(storage.hostPath()) + QLatin1Char('/') + expected);
        // prepareFile has more to do than resolve: for "/sdcard/a/b/c.txt" the folders a and b
        // must exist afterwards, ready for the file to be opened.
        QVERIFY(QFileInfo(QFileInfo(QString::fromStdString(*prepared)).path()).isDir());
    }

    void listedInItsState_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("state");

        // An empty control matches neither name below, so both setters get false and the phone is
        // an ordinary ready one.
        QTest::newRow("ready") << u""_s << u"device"_s;
        QTest::newRow("unauthorized") << u"unauthorized"_s << u"unauthorized"_s;
        QTest::newRow("offline") << u"offline"_s << u"offline"_s;
    }
    void listedInItsState() {
        QFETCH(QString, control);
        QFETCH(QString, state);

        AdbFixture adb;
        DeviceOptions options;
        options.model = u"Galaxy S23 Ultra"_s;
        Device& device = adb.addDevice(options);
        // The state is set before connecting, so the server meets the phone in it from the first
        // contact. connect() is expected to succeed for the blocked phones too.
        device.setUnauthorized(control == QLatin1String("unauthorized"));
        device.setOffline(control == QLatin1String("offline"));
        QVERIFY(adb.connect(device));

        const AdbResult list = adb.adb({u"devices"_s, u"-l"_s});
        QCOMPARE(list.exitCode, 0);
        // The multiline option lets "^" match at the phone's own line, below adb's heading. The
        // serial is escaped because characters in it, such as a dot, could act as a pattern, and
        // "\b" makes the state a whole word.
        QVERIFY2(list.out.contains(QRegularExpression(QLatin1Char('^') +
                                                          QRegularExpression::escape(device.serial()) +
                                                          u"\\s+"_s + state + QLatin1String("\\b"),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(list.out));
        // adb's list prints blanks in a model as underscores, so "Galaxy S23 Ultra" appears as
        // Galaxy_S23_Ultra. In the other two states there must be no working shell.
        if (state == QLatin1String("device"))
            QVERIFY2(list.out.contains(QLatin1String("model:Galaxy_S23_Ultra")), qPrintable(list.out));
        else
            QVERIFY(adb.adb(shell(device, {u"true"_s})).exitCode != 0);
    }

    void comesOnlineWhenAllowed_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("authorized at last") << u"unauthorized"_s;
        QTest::newRow("back online") << u"offline"_s;
    }
    void comesOnlineWhenAllowed() {
        QFETCH(QString, control);
        const bool unauthorized = control == QLatin1String("unauthorized");

        AdbFixture adb;
        Device& device = adb.addDevice();
        unauthorized ? device.setUnauthorized(true) : device.setOffline(true);
        QVERIFY(adb.connect(device));
        // The block is lifted after the connection was made, and connect() is not called again:
        // the phone has to reach the device state on its own within five seconds.
        unauthorized ? device.setUnauthorized(false) : device.setOffline(false);
        QVERIFY(adb.waitForState(device.serial(), u"device"_s, 5s));
        QCOMPARE(adb.adb(shell(device, {u"echo"_s, u"hi"_s})).out, u"hi\n"_s);

        // And a served device that goes offline is listed so, since its connection drops.
        device.setOffline(true);
        QVERIFY(adb.waitForState(device.serial(), u"offline"_s, 5s));
    }

    void twoDevicesAnswerApart() {
        AdbFixture adb;
        DeviceOptions first, second;
        first.model = u"Pixel 8"_s;
        second.model = u"moto g"_s;
        Device& a = adb.addDevice(first);
        Device& b = adb.addDevice(second);
        QVERIFY(adb.connect(a));
        QVERIFY(adb.connect(b));
        // Written straight into the first phone's folder on the host. If the phones shared storage
        // or the serials were mixed up, the file would turn up in the other listing.
        TreeFiles::write(a.storagePath() + u"/only-a"_s, "a");
        for (Device* device : {&a, &b}) {
            const AdbResult r = adb.adb(shell(*device, {u"getprop ro.product.model; ls /sdcard/"_s}));
            // The second phone's storage is empty and ls prints nothing, so its whole output is
            // "moto g" and a line feed, against "Pixel 8", a line feed and "only-a" for the first.
            QCOMPARE(r.out, device->model() + (device == &a ? u"\nonly-a\n"_s : u"\n"_s));
        }
    }

    void shellRuns_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("streams and status")
            << QStringList{u"echo out; echo err >&2; exit 3"_s} << u"out\n"_s << u"err\n"_s << 3;
        // "-x" turns off adb's shell protocol. Without it there is one stream and no exit status,
        // so the error text lands in the output and the client reports 0 in spite of "exit 3".
        QTest::newRow("legacy: merged, no status")
            << QStringList{u"-x"_s, u"echo out; echo err >&2; exit 3"_s} << u"out\nerr\n"_s << u""_s << 0;
        // adb joins the arguments with blanks and doesn't quote them again. The phone's shell sees
        // echo a  b 'c', splits it anew and prints single blanks and no quotes.
        QTest::newRow("arguments joined by blanks")
            << QStringList{u"echo"_s, u"a  b"_s, u"'c'"_s} << u"a b c\n"_s << u""_s << 0;
        QTest::newRow("model") << QStringList{u"getprop"_s, u"ro.product.model"_s} << u"Pixel 7\n"_s << u""_s
                               << 0;
        // As on Android, an unset property is no error: getprop prints an empty line and exits
        // with 0.
        QTest::newRow("unknown property") << QStringList{u"getprop"_s, u"no.such"_s} << u"\n"_s << u""_s << 0;
        // "%% *" cuts the value from its first blank on, which leaves the leading word that mksh
        // puts there and drops the version.
        QTest::newRow("sh is mksh") << QStringList{u"echo ${KSH_VERSION%% *}"_s} << u"@(#)MIRBSD\n"_s << u""_s
                                    << 0;
        // ls prints the link as "stat -> /usr/bin/toybox". Cutting at ">" and taking the second
        // field leaves the blank at the front of the expected text.
        QTest::newRow("toybox applets") << QStringList{u"ls -l /system/bin/stat | cut -d'>' -f2"_s}
                                        << u" /usr/bin/toybox\n"_s << u""_s << 0;
        QTest::newRow("one storage, two paths")
            << QStringList{QStringLiteral(
                   "echo x > /sdcard/f; cat /storage/emulated/0/f /storage/self/primary/f")}
            << u"x\nx\n"_s << u""_s << 0;
        QTest::newRow("android owners") << QStringList{u"touch /sdcard/g; stat -c '%U %G' /sdcard/g"_s}
                                        << u"u0_a123 media_rw\n"_s << u""_s << 0;
        QTest::newRow("data is writable")
            << QStringList{u"echo y > /data/local/tmp/t && cat /data/local/tmp/t"_s} << u"y\n"_s << u""_s
            << 0;
        // touch's own message is thrown away, and "no" is printed for each of the two places that
        // refuse, so two lines mean that both are closed.
        QTest::newRow("root and system are read-only")
            << QStringList{u"for f in /x /system/x; do touch $f 2>/dev/null || echo no; done"_s}
            << u"no\nno\n"_s << u""_s << 0;
        QTest::newRow("missing command")
            << QStringList{u"nosuchtool"_s} << u""_s
            << u"E: /system/bin/sh: nosuchtool: inaccessible or not found\n"_s << 127;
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
        QTest::addColumn<QString>("mount"); // file system and mount point, as toybox names them
        QTest::newRow("sdcard") << u"/sdcard"_s << u"/dev/fuse +SIZES /sdcard"_s;
        // The answer names /sdcard as the mount point even though the path asked for was the
        // longer alias.
        QTest::newRow("emulated") << u"/storage/emulated/0"_s << u"/dev/fuse +SIZES /sdcard"_s;
        // On a plain storage folder /data shares its disk, whose last mount toybox names.
        QTest::newRow("data") << u"/data"_s << u"\\S+ +SIZES (/data|/sdcard)"_s;
    }
    void dfReportsTheStorageSize() {
        QFETCH(QString, path);
        QFETCH(QString, mount);

        AdbFixture adb;
        DeviceOptions options;
        // df counts blocks of 1024 bytes: 32,000,000,000 / 1024 = 31,250,000, the total in the
        // pattern below. A change here has to be carried over there.
        options.storageBytes = 32'000'000'000;
        Device& device = adb.addDevice(options);
        TreeFiles::write(device.storagePath() + u"/Movies/clip.mp4"_s, TreeFiles::randomBytes(3'000'000));
        QVERIFY(adb.connect(device));

        const AdbResult r = adb.adb(shell(device, {u"df"_s, path}));
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u"Filesystem     1K-blocks Used Available Use% Mounted on"_s);
        const QString sizes = u"31250000 +(?<used>\\d+) +(?<free>\\d+) +1%"_s;
        // SIZES stands for the number columns, so the data rows spell out just the file system and
        // mount point. replace() changes its string in place, hence the copy of mount. The anchors
        // at both ends make the pattern cover the whole line.
        const auto row = QRegularExpression(QLatin1Char('^') + QString(mount).replace(u"SIZES"_s, sizes) +
                                            QLatin1Char('$'))
                             .match(lines[1]);
        QVERIFY2(row.hasMatch(), qPrintable(lines[1]));
        const qint64 used = row.captured(u"used"_s).toLongLong();
        // 3,000,000 bytes are 2929.7 blocks, so at least 2930 must be in use. The room up to 3100
        // allows for folders and for files rounded up to disk blocks.
        QVERIFY2(used >= 2930 && used < 3100, qPrintable(lines[1]));
        // Free space has to follow from the size set in the options and the space used, not from
        // the host's disk.
        QCOMPARE(row.captured(u"free"_s).toLongLong(), 31250000 - used);
    }

    void pushAndPullFiles() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        // adb's sync protocol sends a file in chunks of at most 64 KiB. 3,500,017 bytes are 53
        // full chunks and a rest of 26,609, so a short last chunk is covered as well.
        const QByteArray data = TreeFiles::randomBytes(3'500'017);
        const QString source = local.filePath(u"clip.bin"_s);
        TreeFiles::write(source, data);
        // Whole seconds, since that is as fine as the time adb passes along with a push; a
        // fraction would be lost and the comparison would fail.
        const QDateTime mtime = QDateTime::fromSecsSinceEpoch(1'600'000'000);
        {
            QFile f(source);
            // ReadWrite opens the file without emptying it. The block closes it before adb reads
            // it.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(mtime, QFileDevice::FileModificationTime));
        }

        // Neither New nor Deep exists on the phone, so the push has to create both.
        AdbResult r = adb.adb(onDevice(device, u"push"_s, {source, u"/sdcard/New/Deep/clip.bin"_s}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QString onPhone = device.storagePath() + u"/New/Deep/clip.bin"_s;
        QCOMPARE(TreeFiles::read(onPhone), data);
        QCOMPARE(QFileInfo(onPhone).lastModified(), mtime);

        const QString back = local.filePath(u"back.bin"_s);
        // Pulled through the other name of the storage, which shows that both lead to the same
        // file for sync too.
        r = adb.adb(onDevice(device, u"pull"_s, {u"/storage/emulated/0/New/Deep/clip.bin"_s, back}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(TreeFiles::read(back), data);
    }

    void pushAndPullFolders() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QString source = local.filePath(u"Album"_s);
        // Spreads 300 files over the folders 0 to 6 with sizes from 0 to 4999 bytes: file 0 is
        // empty, and file 52 has 5044 % 5000 = 44 bytes. Many small files in a row show whether
        // the sync stream stays in step from one file to the next.
        for (int i = 0; i < 300; ++i)
            TreeFiles::write(source + u"/%1/IMG_%2.jpg"_s.arg(i % 7).arg(i),
                             TreeFiles::randomBytes(i * 97 % 5000));
        TreeFiles::write(source + u"/big.mov"_s, TreeFiles::randomBytes(2'400'000));

        // The target is an existing folder, so adb puts Album inside it under its own name.
        AdbResult r = adb.adb(onDevice(device, u"push"_s, {source, u"/sdcard/"_s}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(TreeFiles::contents(device.storagePath() + u"/Album"_s), TreeFiles::contents(source));

        const QString back = local.filePath(u"back"_s);
        // back has to exist beforehand. adb then places the pulled folder at back/Album; without
        // it, back would itself become the copy.
        QVERIFY(QDir().mkpath(back));
        r = adb.adb(onDevice(device, u"pull"_s, {u"/sdcard/Album"_s, back}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(TreeFiles::contents(back + u"/Album"_s), TreeFiles::contents(source));
    }

    void refusesWhatLiesOutside_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("devicePath");

        QTest::newRow("pull system file") << u"pull"_s << u"/etc/passwd"_s;
        QTest::newRow("pull next to storage") << u"pull"_s << u"/sdcard/../system/build.prop"_s;
        QTest::newRow("pull through a link") << u"pull"_s << u"/sdcard/outside/secret.txt"_s;
        QTest::newRow("push next to storage") << u"push"_s << u"/sdcard/../evil.txt"_s;
        QTest::newRow("push through a link") << u"push"_s << u"/sdcard/outside/evil.txt"_s;
        QTest::newRow("push to system") << u"push"_s << u"/system/evil.txt"_s;
    }
    void refusesWhatLiesOutside() {
        QFETCH(QString, command);
        QFETCH(QString, devicePath);

        AdbFixture adb;
        QTemporaryDir top;
        const QString outside = top.filePath(u"outside"_s);
        TreeFiles::write(outside + u"/secret.txt"_s, "secret");
        DeviceOptions options;
        options.storageFolder = top.filePath(u"storage"_s);
        QVERIFY(QDir().mkpath(options.storageFolder));
        // The link is made on the host before the phone gets the folder, since the phone's
        // case-folding storage refuses to make links.
        QVERIFY(QFile::link(u"../outside"_s, options.storageFolder + u"/outside"_s));
        Device& device = adb.addDevice(options);
        QVERIFY(adb.connect(device));

        QTemporaryDir local;
        const QString localFile = local.filePath(u"evil.txt"_s);
        // A pull starts without the local file, so that the check further down can tell whether a
        // refused pull left one.
        if (command == QLatin1String("push"))
            TreeFiles::write(localFile, "evil");
        const AdbResult r =
            adb.adb(onDevice(device, command,
                             command == QLatin1String("push") ? QStringList{localFile, devicePath}
                                                              : QStringList{devicePath, localFile}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QLatin1String("Permission denied")), qPrintable(r.out));
        QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{u"secret.txt"_s});
        // This is where "/sdcard/../evil.txt" would land if the path were simply appended to the
        // storage folder.
        QVERIFY(!QFileInfo::exists(top.filePath(u"evil.txt"_s)));
        if (command == QLatin1String("pull"))
            QVERIFY(!QFileInfo::exists(localFile));
        // An outside folder lists as empty, as an unreadable one does on a phone.
        QCOMPARE(adb.adb(onDevice(device, u"ls"_s, {u"/sdcard/outside/"_s})).out, QString());
    }

    void failsChosenPaths_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("message");

        QTest::newRow("push") << u"/sdcard/Locked/x.bin"_s << u"push"_s << u"/sdcard/Locked/x.bin"_s
                              << u"remote couldn't create file: Permission denied"_s;
        // Two rules in one row: a failing folder also covers the files below it, and it is
        // recognised when the command uses another alias than failPath() was given.
        QTest::newRow("push below a folder")
            << u"/sdcard/Locked"_s << u"push"_s << u"/storage/emulated/0/Locked/x.bin"_s
            << u"remote couldn't create file: Permission denied"_s;
        QTest::newRow("pull") << u"/sdcard/Locked/x.bin"_s << u"pull"_s << u"/sdcard/Locked/x.bin"_s
                              << u"remote open failed: Permission denied"_s;
    }
    void failsChosenPaths() {
        QFETCH(QString, failing);
        QFETCH(QString, command);
        QFETCH(QString, devicePath);
        QFETCH(QString, message);

        AdbFixture adb;
        Device& device = adb.addDevice();
        // The phone's files say "old" and the local one says "new", so the contents at the end
        // tell which way a copy went, or that none happened.
        TreeFiles::write(device.storagePath() + u"/Locked/x.bin"_s, "old");
        TreeFiles::write(device.storagePath() + u"/Open/x.bin"_s, "old");
        device.failPath(failing);
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QString localFile = local.filePath(u"x.bin"_s);
        TreeFiles::write(localFile, "new");

        const bool push = command == QLatin1String("push");
        AdbResult r = adb.adb(onDevice(
            device, command, push ? QStringList{localFile, devicePath} : QStringList{devicePath, localFile}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
        // Holds for both directions. For a push it also proves that the refusal came before the
        // existing file was emptied or removed.
        QCOMPARE(TreeFiles::read(device.storagePath() + u"/Locked/x.bin"_s), QByteArray("old"));

        // Other paths still work.
        r = adb.adb(onDevice(device, command,
                             push ? QStringList{localFile, u"/sdcard/Open/x.bin"_s}
                                  : QStringList{u"/sdcard/Open/x.bin"_s, localFile}));
        QCOMPARE(r.exitCode, 0);
        // A push must have put "new" on the phone, while a pull must have replaced the local "new"
        // with "old".
        QCOMPARE(TreeFiles::read(push ? device.storagePath() + u"/Open/x.bin"_s : localFile),
                 push ? QByteArray("new") : QByteArray("old"));
    }

    void throttledCopiesShowProgress_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("pull") << u"pull"_s;
        QTest::newRow("push") << u"push"_s;
    }
    void throttledCopiesShowProgress() {
        QFETCH(QString, command);
        constexpr qint64 size = 1'500'000;

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QByteArray data = TreeFiles::randomBytes(size);
        const bool push = command == QLatin1String("push");
        const QString localFile = local.filePath(u"x.bin"_s);
        const QString phoneFile = device.storagePath() + u"/x.bin"_s;
        // The file starts on the side the copy comes from. For a pull it is written directly into
        // the phone's folder, so the throttle doesn't slow the preparation.
        TreeFiles::write(push ? localFile : phoneFile, data);
        // 1,500,000 bytes at 1,000,000 a second take about 1.5 seconds. The look after 700 ms
        // falls in the middle, and the lower bound of 1300 ms leaves some slack for a first burst.
        device.setThrottle(1'000'000);

        QElapsedTimer timer;
        timer.start();
        // startAdb() returns while the client is still running, which is what makes a look at the
        // half-done copy possible.
        const auto client = adb.startAdb(onDevice(device, command,
                                                  push ? QStringList{localFile, u"/sdcard/x.bin"_s}
                                                       : QStringList{u"/sdcard/x.bin"_s, localFile}));
        QTest::qSleep(700);
        const qint64 partial = QFileInfo(push ? phoneFile : localFile).size();
        // Zero would mean the data is held back until the end, and the full size that the throttle
        // had no effect. Either way a progress display fed by the file's size would have nothing
        // to show.
        QVERIFY2(partial > 0 && partial < size, qPrintable(QString::number(partial)));
        QVERIFY(client->waitForFinished(10'000));
        QCOMPARE(client->exitCode(), 0);
        QVERIFY2(timer.elapsed() >= 1300, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(TreeFiles::read(push ? phoneFile : localFile), data);
    }

    void unplugMidCopyAndBack_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("pull") << u"pull"_s;
        QTest::newRow("push") << u"push"_s;
    }
    void unplugMidCopyAndBack() {
        QFETCH(QString, command);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const bool push = command == QLatin1String("push");
        const QString localFile = local.filePath(u"x.bin"_s);
        const QString phoneFile = device.storagePath() + u"/x.bin"_s;
        // At the throttled rate 4,000,000 bytes need about four seconds, so cutting the connection
        // after 500 ms falls well inside the copy.
        TreeFiles::write(push ? localFile : phoneFile, TreeFiles::randomBytes(4'000'000));
        device.setThrottle(1'000'000);

        const auto client = adb.startAdb(onDevice(device, command,
                                                  push ? QStringList{localFile, u"/sdcard/x.bin"_s}
                                                       : QStringList{u"/sdcard/x.bin"_s, localFile}));
        QTest::qSleep(500);
        device.disconnect();
        QVERIFY(client->waitForFinished(10'000));
        QCOMPARE(client->exitCode(), 1);
        // The server keeps a dropped phone in its list as offline, and that entry is what it tries
        // to reach again later.
        QCOMPARE(adb.state(device.serial()), u"offline"_s);
        if (push)
            QVERIFY(!QFileInfo::exists(phoneFile)); // no half-written file left behind

        // Plugged back in, the server's own retry finds it.
        device.setThrottle(0);
        device.reconnect();
        // No connect command is sent here. The wait is longer than elsewhere because the server
        // chooses the moment of its next try.
        QVERIFY(adb.waitForState(device.serial(), u"device"_s, 15s));
        QCOMPARE(adb.adb(shell(device, {u"echo"_s, u"back"_s})).out, u"back\n"_s);
    }

    // The phone in a process of its own, as a SIGPIPE would end it (test programs ignore SIGPIPE).
    void inputOutlivesTheCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("out");
        QTest::newRow("reads nothing") << u"true"_s << u""_s;
        QTest::newRow("reads a little") << u"head -c 3"_s << u"zzz"_s;
    }
    void inputOutlivesTheCommand() {
        QFETCH(QString, command);
        QFETCH(QString, out);

        AdbFixture adb;
        QProcess phone;
        const QString serial = startPhone(phone, QProcessEnvironment::systemEnvironment());
        QVERIFY(!serial.isEmpty());
        // The fixture doesn't know this phone, so it is connected by hand. The command's result
        // isn't looked at, as the wait below settles whether it worked.
        adb.adb({u"connect"_s, serial});
        QVERIFY(adb.waitForState(serial, u"device"_s));
        // Far more than a pipe holds, which is 64 KiB by default on Linux, so input is still on
        // its way when "true" or "head -c 3" has ended and closed its end.
        const QByteArray input(1'000'000, 'z');
        // Whether the phone writes to the closed pipe depends on timing, so the same command runs
        // ten times to give that moment a chance to occur.
        for (int round = 0; round < 10; ++round) {
            QProcess client;
            // The client needs the fixture's environment to talk to the fixture's server, where
            // the phone was connected.
            client.setProcessEnvironment(adb.environment());
            client.start(u"/usr/bin/adb"_s, {u"-s"_s, serial, u"shell"_s, command});
            QVERIFY(client.waitForStarted());
            client.write(input);
            client.closeWriteChannel();
            QVERIFY(client.waitForFinished(30'000));
            QCOMPARE(client.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(client.readAllStandardOutput()), out);
        }
        // A phone ended by SIGPIPE would show here, and the echo that follows proves that it also
        // still answers.
        QCOMPARE(phone.state(), QProcess::Running);
        QCOMPARE(adb.adb({u"-s"_s, serial, u"shell"_s, u"echo still here"_s}).out, u"still here\n"_s);
        phone.terminate();
        QVERIFY(phone.waitForFinished(15'000));
    }

    // A stopped or crashed phone takes its runtime folder, and the storage mount in it, along.
    void aStoppedPhoneLeavesNothingBehind_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        // SIGKILL can't be caught, so the phone gets no chance to tidy up itself, and the cleaning
        // must not depend on its own handlers or destructors.
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void aStoppedPhoneLeavesNothingBehind() {
        QFETCH(int, signal);

        QTemporaryDir temporary;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The phone builds its runtime folder below TMPDIR. Giving it a folder of its own lets the
        // test judge by emptiness, undisturbed by other programs' files.
        environment.insert(u"TMPDIR"_s, temporary.path());
        QProcess phone;
        QVERIFY(!startPhone(phone, environment).isEmpty());
        // The closing slash keeps mountedBelow() from matching a neighbour whose name merely
        // starts the same.
        const QString runtime = temporary.path() + u'/';
        QVERIFY(!QDir(temporary.path()).isEmpty());
        // A mount is expected for the case-folding storage alone; a plain folder needs none. The
        // check before the kill makes the later "no mount" mean something.
        QCOMPARE(mountedBelow(runtime), defaultStorageKind() == StorageKind::caseFolding);

        ::kill(pid_t(phone.processId()), signal);
        QVERIFY(phone.waitForFinished(15'000));
        // Retried because folder and mount may go a moment after the process itself has ended,
        // above all when it was killed outright.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(temporary.path()).isEmpty() && !mountedBelow(runtime), 15'000);
    }

    void hangingUpStopsTheCommand() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        const auto client = adb.startAdb(shell(device, {u"sleep 1; touch /sdcard/late"_s}));
        // Gives the command time to start, yet stays well below its sleep of one second, so the
        // client dies before the touch is due.
        QTest::qSleep(300);
        client->kill();
        client->waitForFinished(5'000);
        // Together with the 300 ms above this goes past the second after which a surviving shell
        // would have made the file.
        QTest::qSleep(1500);
        QVERIFY(!QFileInfo::exists(device.storagePath() + u"/late"_s));
    }

    // As from a phone's daemon, the shell hears SIGHUP; one that will not stop is killed soon after.
    void hangingUpSendsHup_data() {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QByteArray>("left"); // what /sdcard/hup holds at the end
        QTest::newRow("the trap runs") << u"trap 'echo bye > /sdcard/hup; exit' HUP"_s << QByteArray("bye\n");
        // An empty trap makes the shell ignore the signal. Nothing may be written then: had the
        // shell lived on, the file would hold "late".
        QTest::newRow("ignored, then killed") << u"trap '' HUP"_s << QByteArray();
    }
    void hangingUpSendsHup() {
        QFETCH(QString, trap);
        QFETCH(QByteArray, left);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        const QString hup = device.storagePath() + u"/hup"_s;
        const auto client = adb.startAdb(
            shell(device, {trap + u"; echo ready; for i in $(seq 30); do sleep 0.1; done; echo late > /sdcard/hup"_s}));
        // "ready" is printed after the trap is set, so the kill can't come before the shell is
        // prepared for the signal. The loop uses 30 sleeps of 0.1 seconds since a shell runs a
        // trap once its current command is done; one long sleep would delay it.
        QVERIFY(client->waitForReadyRead(15'000));
        QCOMPARE(client->readAllStandardOutput(), QByteArray("ready\n"));
        client->kill();
        client->waitForFinished(5'000);
        if (!left.isEmpty()) {
            // Waits for the size and not just for the file, because the shell creates the file
            // empty before echo writes into it.
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(hup).size(), qint64(left.size()), 5'000);
            QCOMPARE(TreeFiles::read(hup), left);
        }
        // Past the three seconds the loop would have taken.
        QTest::qSleep(4'000);
        // Compared again after the loop's time, for both rows: a shell that went on would have
        // replaced the contents with "late", or created the file where none is expected.
        QCOMPARE(TreeFiles::read(hup), left);
    }

    // A phone's daemon reads and writes as its shell's user does: what the shell may not, sync may not.
    void syncHasTheShellsRights_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("probe"); // a shell command the lock refuses
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("message");

        QTest::newRow("unreadable file")
            << u"chmod a-rwx /sdcard/Locked/x.bin"_s << u"cat /sdcard/Locked/x.bin"_s << u"pull"_s
            << u"/sdcard/Locked/x.bin"_s << u"remote open failed: Permission denied"_s;
        QTest::newRow("read-only folder")
            << u"chmod a-w /sdcard/Locked"_s << u"touch /sdcard/Locked/y.bin"_s << u"push"_s
            << u"/sdcard/Locked/y.bin"_s << u"remote couldn't create file: Permission denied"_s;
        QTest::newRow("closed folder") << u"chmod a-x /sdcard/Locked"_s << u"cat /sdcard/Locked/x.bin"_s
                                       << u"pull"_s << u"/sdcard/Locked/x.bin"_s << u"Permission denied"_s;
    }
    void syncHasTheShellsRights() {
        QFETCH(QString, lock);
        QFETCH(QString, probe);
        QFETCH(QString, command);
        QFETCH(QString, devicePath);
        QFETCH(QString, message);

        AdbFixture adb;
        Device& device = adb.addDevice();
        TreeFiles::write(device.storagePath() + u"/Locked/x.bin"_s, "secret");
        QVERIFY(adb.connect(device));
        // The probe runs right after the lock in the same shell. It proves that the shell's user
        // is truly refused, without which a refused sync would say nothing about equal rights.
        AdbResult r = adb.adb(shell(device, {lock + u" && "_s + probe}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("Permission denied")), qPrintable(r.err));

        QTemporaryDir local;
        const QString localFile = local.filePath(u"x.bin"_s);
        const bool push = command == QLatin1String("push");
        if (push)
            TreeFiles::write(localFile, "new");
        r = adb.adb(onDevice(device, command, push ? QStringList{localFile, devicePath}
                                                   : QStringList{devicePath, localFile}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
        // A push keeps its source file, while a refused pull must not leave an empty or partial
        // file behind.
        QCOMPARE(QFileInfo::exists(localFile), push);
        QCOMPARE(QDir(device.storagePath() + u"/Locked"_s).entryList(QDir::Files), QStringList{u"x.bin"_s});
    }

    // As a phone's daemon does, a pushed file gets its owner's rights for group and others too,
    // and replaces a file there even when that one is read-only.
    void pushGivesTheOwnersRights_data() {
        QTest::addColumn<int>("localMode");
        QTest::addColumn<QString>("phoneMode");
        // The owner's digit is repeated for group and others: 0644 has 6 in front and becomes 666,
        // 0700 becomes 777, and 0440 becomes 444.
        QTest::newRow("rw-r--r--") << 0644 << u"666"_s;
        QTest::newRow("rwx------") << 0700 << u"777"_s;
        QTest::newRow("r--r-----") << 0440 << u"444"_s;
    }
    void pushGivesTheOwnersRights() {
        QFETCH(int, localMode);
        QFETCH(QString, phoneMode);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        const QString source = local.filePath(u"f.bin"_s);
        // The second round meets the file left by the first. In the 0440 row that one is read-only
        // on the phone, so opening it for writing would not do; it has to be replaced.
        for (const QByteArray& contents : {QByteArray("first"), QByteArray("second")}) {
            // The local file may be read-only from the round before, so it is removed and written
            // afresh, not overwritten.
            QFile::remove(source);
            TreeFiles::write(source, contents);
            QVERIFY(::chmod(QFile::encodeName(source).constData(), mode_t(localMode)) == 0);
            const AdbResult r = adb.adb(onDevice(device, u"push"_s, {source, u"/sdcard/f.bin"_s}));
            QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
            QCOMPARE(adb.adb(shell(device, {u"stat -c %a /sdcard/f.bin"_s})).out, phoneMode + u'\n');
            QCOMPARE(TreeFiles::read(device.storagePath() + u"/f.bin"_s), contents);
        }
    }

    void storageIgnoresCase_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // Three spellings reach one file. Writing through the last one changes the contents to b,
        // but ls still shows the name as it was first given.
        QTest::newRow("one file, first spelling kept")
            << u"echo a > /sdcard/Photo.JPG; cat /sdcard/photo.jpg; echo b > /sdcard/PHOTO.jpg; ls /sdcard; "
               "cat /sdcard/Photo.JPG"_s
            << u"a\nPhoto.JPG\nb\n"_s << u""_s;
        QTest::newRow("folders") << u"mkdir /sdcard/DCIM; touch /sdcard/dcim/x; ls /sdcard/DCIM; mkdir /sdcard/Dcim"_s
                                 << u"x\n"_s << u"mkdir: '/sdcard/Dcim': File exists\n"_s;
        QTest::newRow("beyond ASCII") << u"echo ä > /sdcard/Ärger.txt; cat /sdcard/äRGER.TXT; ls /sdcard"_s
                                      << u"ä\nÄrger.txt\n"_s << u""_s;
        QTest::newRow("removed through another spelling")
            << u"touch /sdcard/Note.txt; rm /sdcard/NOTE.TXT; ls /sdcard"_s << u""_s << u""_s;
        // The rename replaces the existing B.txt, whose spelling stays while the contents come
        // from a.txt. Afterwards one file is left, holding 1.
        QTest::newRow("renamed onto another spelling")
            << u"echo 1 > /sdcard/a.txt; echo 2 > /sdcard/B.txt; mv /sdcard/a.txt /sdcard/b.TXT; ls /sdcard; "
               "cat /sdcard/b.txt"_s
            << u"B.txt\n1\n"_s << u""_s;
        QTest::newRow("no symbolic links")
            << u"touch /sdcard/t; ln -s t /sdcard/l; ls /sdcard"_s << u"t\n"_s
            << u"ln: cannot create symbolic link from 't' to '/sdcard/l': Operation not permitted\n"_s;
        QTest::newRow("no hard links")
            << u"touch /sdcard/t; ln /sdcard/t /sdcard/h; ls /sdcard"_s << u"t\n"_s
            << u"ln: cannot create hard link from '/sdcard/t' to '/sdcard/h': Operation not permitted\n"_s;
        // The folding belongs to the storage alone: below /data/local/tmp, "a" and "A" are two
        // files, and ls lists the capital first.
        QTest::newRow("case counts outside storage")
            << u"cd /data/local/tmp && touch a A && ls"_s << u"A\na\n"_s << u""_s;
    }
    void storageIgnoresCase() {
        // Comes before anything is set up, since the skip returns from the test at once.
        REQUIRE_CASE_FOLDING();
        QFETCH(QString, command);
        QFETCH(QString, out);
        QFETCH(QString, err);

        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        const AdbResult r = adb.adb(shell(device, {command}));
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, err);
    }

    // A push of the second spelling replaces the first file, as a phone's daemon makes it afresh.
    void pushesOfTwoSpellingsMeetInOneFile() {
        REQUIRE_CASE_FOLDING();
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        TreeFiles::write(local.filePath(u"Photo.JPG"_s), "first");
        TreeFiles::write(local.filePath(u"photo.jpg"_s), "second");

        // The order matters: the first push creates DCIM and Photo.JPG, and the second then meets
        // both under another spelling.
        for (const QString& target : {u"/sdcard/DCIM/Photo.JPG"_s, u"/sdcard/dcim/photo.jpg"_s}) {
            const QString source = local.filePath(QFileInfo(target).fileName());
            const AdbResult r = adb.adb(onDevice(device, u"push"_s, {source, target}));
            QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        }
        QCOMPARE(QDir(device.storagePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{u"DCIM"_s});
        // The folder keeps its first spelling because it is reused, but the file carries the
        // second one because a push makes it anew. That differs from the shell's redirection in
        // storageIgnoresCase, which writes into the existing file and leaves its name alone.
        QCOMPARE(QDir(device.storagePath() + u"/DCIM"_s).entryList(QDir::Files), QStringList{u"photo.jpg"_s});
        const QString back = local.filePath(u"back.jpg"_s);
        // A third spelling of both folder and file, matching neither of the pushed ones.
        const AdbResult r = adb.adb(onDevice(device, u"pull"_s, {u"/sdcard/Dcim/PHOTO.JPG"_s, back}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(TreeFiles::read(back), QByteArray("second"));
    }

    void pushedLinksAreRefused() {
        REQUIRE_CASE_FOLDING();
        AdbFixture adb;
        Device& device = adb.addDevice();
        QVERIFY(adb.connect(device));
        QTemporaryDir local;
        TreeFiles::write(local.filePath(u"Album/a.jpg"_s), "a");
        // The target is relative, so the link works inside Album and adb sends it as a link beside
        // the ordinary file a.jpg.
        QVERIFY(QFile::link(u"a.jpg"_s, local.filePath(u"Album/link.jpg"_s)));

        const AdbResult r = adb.adb(onDevice(device, u"push"_s, {local.filePath(u"Album"_s), u"/sdcard/"_s}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QLatin1String("remote symlink failed: Operation not permitted")), qPrintable(r.out));
        // The client's error alone doesn't show what became of the name on the phone, so the
        // storage is checked for a link as well.
        QVERIFY(!QFileInfo(device.storagePath() + u"/Album/link.jpg"_s).isSymLink());
    }
};

QTEST_GUILESS_MAIN(PhonesimTest)
#include "tst_phonesim.moc"
