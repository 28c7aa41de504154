// Copies through the real adb client to and from the simulated phone: contents, progress, folder
// merging and the messages of failed copies.
#include "ADB/ADBClient.h"
#include "phonesim/AdbFixture.h"
#include "phonesim/Loopback.h"
#include "support/FakeTools.h"
#include "support/ProgressRecorder.h"
#include "support/ThrownError.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>

#include <csignal>
#include <optional>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A small tmpfs over a folder for one scope, where this process may mount one.
class TmpfsMount {
public:
    TmpfsMount(const QString& folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder)) {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0,
                            QByteArray("size=" + QByteArray::number(bytes)).constData()) == 0;
    }
    ~TmpfsMount() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(TmpfsMount)
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace

class PhoneCopiesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        m_adb = std::make_unique<phonesim::AdbFixture>();
        m_phone = &m_adb->addDevice();
        QVERIFY(m_adb->connect(*m_phone));
        QVERIFY(m_local.isValid());
    }
    void cleanupTestCase() { m_adb.reset(); }
    void cleanup() { m_phone->setThrottle(0); }

    void files_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("several megabytes") << qint64(5'000'123);
    }
    void files() {
        QFETCH(qint64, size);
        const QString name = u"file-%1 'x'.bin"_s.arg(size);
        const QByteArray contents = TreeFiles::randomBytes(size);
        TreeFiles::write(phonePath(name), contents);

        ProgressRecorder pulled;
        ADBClient::pull(serial(), u"/sdcard/"_s + name, localPath(name), size, pulled.callback());
        QCOMPARE(TreeFiles::read(localPath(name)), contents);
        QCOMPARE(pulled.contractBreach(), QString());

        QFile::remove(phonePath(name));
        ProgressRecorder pushed;
        ADBClient::push(serial(), localPath(name), u"/sdcard/"_s + name, size, pushed.callback());
        QCOMPARE(TreeFiles::read(phonePath(name)), contents);
        QCOMPARE(pushed.contractBreach(), QString());
    }

    // Several reports, each consistent with the bytes adb says it has copied.
    void throttledProgress_data() {
        QTest::addColumn<bool>("isPull");
        QTest::newRow("pull") << true;
        QTest::newRow("push") << false;
    }
    void throttledProgress() {
        QFETCH(bool, isPull);
        // adb counts a push as sent once the bytes are in its socket: a few megabytes run ahead.
        const qint64 size = 24'000'000;
        const QString name = isPull ? u"slow-pull.bin"_s : u"slow-push.bin"_s;
        TreeFiles::write(isPull ? phonePath(name) : localPath(name), TreeFiles::randomBytes(size));
        m_phone->setThrottle(12'000'000);
        ProgressRecorder recorder;
        if (isPull)
            ADBClient::pull(serial(), u"/sdcard/"_s + name, localPath(name), size, recorder.callback());
        else
            ADBClient::push(serial(), localPath(name), u"/sdcard/"_s + name, size, recorder.callback());
        QCOMPARE(recorder.contractBreach(), QString());
        const auto reports = recorder.reports();
        QVERIFY2(reports.size() >= 8, qPrintable(QString::number(reports.size())));
        QVERIFY(reports.first().fraction < 0.5);
        QVERIFY(reports.last().fraction > 0.9);
        for (const auto& report : reports) {
            QCOMPARE(report.totalBytes, size);
            QVERIFY(qAbs(double(report.transferredBytes) / double(size) - report.fraction) < 0.011);
        }
    }

    // Copied again into the same place, a folder merges: new files join, same names are replaced.
    void repeatFolderCopyMerges_data() {
        QTest::addColumn<bool>("isPull");
        QTest::newRow("pull") << true;
        QTest::newRow("push") << false;
    }
    void repeatFolderCopyMerges() {
        QFETCH(bool, isPull);
        const QString name = isPull ? u"DCIM pulled"_s : u"DCIM pushed"_s;
        const QString source = (isPull ? phonePath(name) : localPath(u"src/"_s + name));
        const QString destination = isPull ? localPath(name) : phonePath(name);
        const auto copy = [&] {
            if (isPull)
                ADBClient::pull(serial(), u"/sdcard/"_s + name, localPath(name), 0, {},
                                ADBClient::ItemKind::folder);
            else
                ADBClient::push(serial(), source, u"/sdcard/"_s + name, 0);
        };
        TreeFiles::write(source + u"/a.jpg"_s, "first a");
        TreeFiles::write(source + u"/Camera/b c.jpg"_s, TreeFiles::randomBytes(300'000));
        TreeFiles::write(source + u"/Camera/caf\u00e9 'q'.jpg"_s, "accented");
        copy();
        QCOMPARE(TreeFiles::contents(destination), TreeFiles::contents(source));

        TreeFiles::write(source + u"/a.jpg"_s, "second a, longer than the first");
        TreeFiles::write(source + u"/Camera/new.jpg"_s, "new");
        QVERIFY(QFile::remove(source + u"/Camera/b c.jpg"_s));
        TreeFiles::write(destination + u"/only-here.txt"_s, "kept");
        copy();
        auto expected = TreeFiles::contents(source);
        expected.insert(u"Camera/b c.jpg"_s, TreeFiles::read(destination + u"/Camera/b c.jpg"_s));
        expected.insert(u"only-here.txt"_s, "kept");
        QCOMPARE(TreeFiles::contents(destination), expected);
        QVERIFY(!QFileInfo::exists(destination + u"/"_s + name));
        // Nothing of the copy is left beside it.
        QCOMPARE(
            QDir(QFileInfo(destination).path()).entryList({u".pellora-*"_s}, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    void failures_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination"); // relative: below the local folder
        QTest::addColumn<QString>("message");     // %L: the local folder

        QTest::newRow("missing phone file")
            << "pull"
            << "/sdcard/nope.bin"
            << "nope.bin"
            << "adb: error: failed to stat remote object '/sdcard/nope.bin': No such file or directory";
        QTest::newRow("missing local file")
            << "push"
            << "nope.bin"
            << "/sdcard/nope.bin"
            << "adb: error: cannot stat '%L/nope.bin': No such file or directory";
        QTest::newRow("a file where the local folder should be")
            << "pull"
            << "/sdcard/present.bin"
            << "blocker/present.bin"
            << "adb: error: failed to access '%L/blocker/present.bin': Not a directory";
        QTest::newRow("missing local parent")
            << "pull"
            << "/sdcard/present.bin"
            << "missing/present.bin"
            << "adb: error: cannot create file/directory '%L/missing/present.bin': No such file or directory";
        QTest::newRow("refused phone folder") << "push"
                                              << "present.bin"
                                              << "/sdcard/Refused/present.bin"
                                              << "adb: error: failed to copy '%L/present.bin' to "
                                                 "'/sdcard/Refused/present.bin': remote couldn't "
                                                 "create file: Permission denied";
    }
    void failures() {
        QFETCH(QString, direction);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        TreeFiles::write(phonePath(u"present.bin"_s), TreeFiles::randomBytes(100'000));
        TreeFiles::write(localPath(u"present.bin"_s), TreeFiles::randomBytes(100'000));
        TreeFiles::write(localPath(u"blocker"_s), "a file");
        QDir().mkpath(phonePath(u"Refused"_s));
        m_phone->failPath(u"/sdcard/Refused"_s);
        message.replace(u"%L"_s, m_local.path());
        const auto error = thrownError([&] {
            if (direction == u"pull"_s)
                ADBClient::pull(serial(), source, localPath(destination), 100'000);
            else
                ADBClient::push(serial(), localPath(source), destination, 100'000);
        });
        QCOMPARE(error, ADBError::executionFailed(message));
        const QString target =
            direction == u"pull"_s ? localPath(destination) : phonePath(destination.mid(8));
        QVERIFY(!QFileInfo(target).isFile());
    }

    // A phone that goes away mid-copy: the copy fails and leaves no partial file behind.
    void disconnectMidCopy_data() {
        QTest::addColumn<bool>("isPull");
        QTest::addColumn<QString>("message"); // %L: the local folder
        // adb's pull says nothing when the connection drops.
        QTest::newRow("pull") << true << "adb exited with 1";
        QTest::newRow("push")
            << false
            << "adb: error: failed to copy '%L/cut-push.bin' to '/sdcard/cut-push.bin': couldn't "
               "read from device";
    }
    void disconnectMidCopy() {
        QFETCH(bool, isPull);
        QFETCH(QString, message);
        message.replace(u"%L"_s, m_local.path());
        phonesim::Device& phone = m_adb->addDevice();
        QVERIFY(m_adb->connect(phone));
        const qint64 size = 8'000'000;
        const QString name = isPull ? u"cut-pull.bin"_s : u"cut-push.bin"_s;
        const QString phoneFile = phone.storagePath() + u"/"_s + name;
        TreeFiles::write(isPull ? phoneFile : localPath(name), TreeFiles::randomBytes(size));
        phone.setThrottle(4'000'000);
        std::once_flag unplugged;
        ProgressRecorder recorder;
        const auto record = recorder.callback();
        const ADBClient::ProgressCallback unplugMidway = [&](double fraction, qint64 bytes, qint64 total) {
            record(fraction, bytes, total);
            if (fraction > 0.2)
                std::call_once(unplugged, [&] { phone.disconnect(); });
        };
        const auto error = thrownError([&] {
            if (isPull)
                ADBClient::pull(phone.serial(), u"/sdcard/"_s + name, localPath(name), size, unplugMidway);
            else
                ADBClient::push(phone.serial(), localPath(name), u"/sdcard/"_s + name, size, unplugMidway);
        });
        QCOMPARE(error, ADBError::executionFailed(message));
        QCOMPARE(recorder.contractBreach(), QString());
        const QString target = isPull ? localPath(name) : phoneFile;
        QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
    }

    // A copy cut half-way onto an older file or folder: the older one stays byte for byte, and
    // nothing else appears in the receiving folder.
    void cutCopyKeepsWhatWasThere_data() {
        QTest::addColumn<bool>("isPull");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("cut");
        // A folder pushed under a hidden name keeps the files adb had completed on a phone that
        // is gone by the time they would be removed.
        QTest::addColumn<bool>("leavesHiddenCopy");
        for (const bool isFolder : {false, true}) {
            const char* item = isFolder ? "folder" : "file";
            for (const char* cut : {"unplugged", "adb server killed", "local disk full"})
                QTest::addRow("pull %s, %s", item, cut)
                    << true << isFolder << QString::fromLatin1(cut) << false;
            for (const char* cut : {"unplugged", "adb server killed", "phone storage full"})
                QTest::addRow("push %s, %s", item, cut)
                    << false << isFolder << QString::fromLatin1(cut)
                    << (isFolder && QByteArray(cut) != "phone storage full");
        }
    }
    void cutCopyKeepsWhatWasThere() {
        QFETCH(bool, isPull);
        QFETCH(bool, isFolder);
        QFETCH(QString, cut);
        QFETCH(bool, leavesHiddenCopy);
        phonesim::Device& phone = m_adb->addDevice();
        QVERIFY(m_adb->connect(phone));
        QTemporaryDir local;
        const QString localFolder = local.filePath(u"Cut"_s);
        QDir().mkpath(localFolder);
        std::optional<TmpfsMount> smallDisk;
        if (cut == u"local disk full"_s) {
            smallDisk.emplace(localFolder, 6 << 20);
            if (!smallDisk->isMounted())
                QSKIP("mounting a small tmpfs is not allowed here");
        }
        const QString receiving = isPull ? localFolder : phone.storagePath() + u"/Cut"_s;
        const QString sending = isPull ? phone.storagePath() + u"/Cut"_s : local.filePath(u"Send"_s);
        const QString name = isFolder ? u"Album"_s : u"big.bin"_s;
        if (isFolder) {
            for (int i = 0; i < 10; ++i) {
                TreeFiles::write(receiving + u"/Album/f%1.bin"_s.arg(i), TreeFiles::randomBytes(200'000));
                TreeFiles::write(sending + u"/Album/f%1.bin"_s.arg(i), TreeFiles::randomBytes(800'000));
            }
            TreeFiles::write(receiving + u"/Album/only-here.txt"_s, "kept");
            TreeFiles::write(sending + u"/Album/new.bin"_s, "new");
        } else {
            TreeFiles::write(receiving + u"/big.bin"_s, TreeFiles::randomBytes(2'000'000));
            TreeFiles::write(sending + u"/big.bin"_s, TreeFiles::randomBytes(8'000'000));
        }
        TreeFiles::write(receiving + u"/other.txt"_s, "bystander");
        const auto before = TreeFiles::checksums(receiving);

        const qint64 size = isFolder ? 0 : 8'000'000; // the queue gives folders no size
        if (cut == u"unplugged"_s || cut == u"adb server killed"_s)
            phone.setThrottle(4'000'000);
        if (cut == u"phone storage full"_s)
            phone.failPath(u"/sdcard/Cut"_s, u"No space left on device"_s);
        const qint64 server = m_adb->serverPid();
        std::once_flag cutOnce;
        const ADBClient::ProgressCallback cutMidway = [&](double fraction, qint64, qint64) {
            if (fraction > 0.2)
                std::call_once(cutOnce, [&] {
                    if (cut == u"unplugged"_s)
                        phone.disconnect();
                    else if (cut == u"adb server killed"_s)
                        ::kill(pid_t(server), SIGKILL);
                });
        };
        const auto error = thrownError([&] {
            const QString phonePath = u"/sdcard/Cut/"_s + name;
            const QString localPath = (isPull ? receiving : sending) + u"/"_s + name;
            if (isPull)
                ADBClient::pull(phone.serial(), phonePath, localPath, size, cutMidway,
                                isFolder ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file);
            else
                ADBClient::push(phone.serial(), localPath, phonePath, size, cutMidway);
        });
        if (cut == u"adb server killed"_s) {
            m_adb->restartServer();
            QVERIFY(m_adb->connect(*m_phone));
        }
        QVERIFY(error);
        QVERIFY2(!error->message().contains(u".pellora-"_s), qPrintable(error->message()));

        // The phone removes a partial file when its connection drops, a moment later.
        const auto withoutHiddenCopies = [&] {
            auto sums = TreeFiles::checksums(receiving);
            sums.removeIf([](const auto& entry) { return entry.key().startsWith(u".pellora-"_s); });
            return sums;
        };
        QTRY_COMPARE(withoutHiddenCopies(), before);
        QTRY_COMPARE(TreeFiles::checksums(receiving).size() != before.size(), leavesHiddenCopy);
    }

    // A repeat copy that succeeds replaces the older copy and leaves nothing else behind.
    void repeatCopyReplaces_data() {
        QTest::addColumn<bool>("isPull");
        QTest::newRow("pull") << true;
        QTest::newRow("push") << false;
    }
    void repeatCopyReplaces() {
        QFETCH(bool, isPull);
        QTemporaryDir local;
        const QString receiving = isPull ? local.path() : phonePath(u"Replaced"_s);
        const QString source = isPull ? phonePath(u"Replaced/doc.bin"_s) : local.filePath(u"doc.bin"_s);
        TreeFiles::write(receiving + u"/doc.bin"_s, TreeFiles::randomBytes(300'000));
        TreeFiles::write(source, TreeFiles::randomBytes(100'000));
        const QString sending = isPull ? u"/sdcard/Replaced/doc.bin"_s : source;
        if (isPull)
            ADBClient::pull(serial(), sending, receiving + u"/doc.bin"_s, 100'000);
        else
            ADBClient::push(serial(), sending, u"/sdcard/Replaced/doc.bin"_s, 100'000);
        QCOMPARE(TreeFiles::checksums(receiving),
                 (QMap<QString, QByteArray>{
                     {u"doc.bin"_s, TreeFiles::checksums(QFileInfo(source).path()).value(u"doc.bin"_s)}}));
    }

    // A folder pushed to a name that its phone folder's listing did not show lands on that name
    // whatever has happened there since: adb would nest it in a folder made meanwhile, and spill
    // its contents into the receiving folder when that one is gone.
    void folderPushedToANameTheListingDidNotShow_data() {
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("message"); // empty: the copy lands
        QTest::newRow("the receiving folder is gone") << u"gone"_s << QString();
        QTest::newRow("a folder of that name was made") << u"folder"_s << QString();
        QTest::newRow("a file of that name was made")
            << u"file"_s << u"Cannot replace the file \u201cAlbum\u201d with a folder."_s;
    }
    void folderPushedToANameTheListingDidNotShow() {
        QFETCH(QString, since);
        QFETCH(QString, message);
        QTemporaryDir local;
        TreeFiles::write(local.filePath(u"Album/a.jpg"_s), "a");
        TreeFiles::write(local.filePath(u"Album/Trip/b.jpg"_s), "b");
        const QString receiving = phonePath(u"Since-"_s + since);
        QMap<QString, QByteArray> expected;
        if (since == u"folder"_s) {
            TreeFiles::write(receiving + u"/Album/a.jpg"_s, "older a");
            TreeFiles::write(receiving + u"/Album/only-here.txt"_s, "kept");
            expected.insert(u"Album/only-here.txt"_s, "kept");
        } else if (since == u"file"_s) {
            TreeFiles::write(receiving + u"/Album"_s, "a file");
        }
        if (message.isEmpty()) {
            expected.insert(u"Album/a.jpg"_s, "a");
            expected.insert(u"Album/Trip/b.jpg"_s, "b");
        } else {
            expected.insert(u"Album"_s, "a file");
        }
        const auto error = thrownError([&] {
            ADBClient::push(serial(), local.filePath(u"Album"_s), u"/sdcard/Since-"_s + since + u"/Album"_s,
                            0, {}, false);
        });
        QCOMPARE(error, message.isEmpty() ? std::nullopt : std::optional(ADBError::executionFailed(message)));
        QCOMPARE(TreeFiles::contents(receiving), expected);
    }

    // The phone's storage does not tell case apart: a folder whose files would meet in one phone
    // file is refused before anything is written; folders that meet merge.
    void folderWithNamesThatDifferOnlyInCase_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("message"); // empty: the copy lands
        QTest::newRow("two files")
            << QStringList{u"a.txt"_s, u"A.txt"_s, u"b.txt"_s}
            << u"Cannot copy \u201cAlbum\u201d: \u201cA.txt\u201d and \u201ca.txt\u201d "
               "differ only in case, and the phone keeps one file for both."_s;
        QTest::newRow("deep inside") << QStringList{u"Trip/x.jpg"_s, u"trip/X.jpg"_s}
                                     << u"Cannot copy \u201cAlbum\u201d: \u201cTrip/x.jpg\u201d and "
                                        "\u201ctrip/X.jpg\u201d differ only in case, and the phone keeps one "
                                        "file for both."_s;
        QTest::newRow("folders only") << QStringList{u"Trip/x.jpg"_s, u"trip/y.jpg"_s} << QString();
    }
    void folderWithNamesThatDifferOnlyInCase() {
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QTemporaryDir local;
        for (const QString& file : files)
            TreeFiles::write(local.filePath(u"Album/"_s + file), file.toUtf8());
        const QString receiving =
            u"Case-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QDir().mkpath(phonePath(receiving));
        const auto error = thrownError([&] {
            ADBClient::push(serial(), local.filePath(u"Album"_s), u"/sdcard/"_s + receiving + u"/Album"_s, 0);
        });
        QCOMPARE(error, message.isEmpty() ? std::nullopt : std::optional(ADBError::executionFailed(message)));
        QMap<QString, QByteArray> arrived;
        const auto tree = TreeFiles::contents(phonePath(receiving));
        for (auto it = tree.cbegin(); it != tree.cend(); ++it)
            arrived.insert(it.key().toLower(), it.value());
        QMap<QString, QByteArray> expected;
        if (message.isEmpty())
            for (const QString& file : files)
                expected.insert((u"Album/"_s + file).toLower(), file.toUtf8());
        QCOMPARE(arrived, expected);
    }

    // adb sends no empty folder: a pushed folder still arrives with its empty folders, or as an
    // empty folder itself, whether it goes straight to a new name or merges into an existing one.
    void emptyFoldersArrive_data() {
        QTest::addColumn<bool>("isPull");
        QTest::addColumn<bool>("destinationExists");
        QTest::addColumn<QStringList>("files"); // below Album; "x/": an empty folder
        const QStringList someEmpty{u"a.jpg"_s, u"Blank/"_s, u"Sub/Deeper 'q'/"_s};
        for (const bool isPull : {false, true})
            for (const bool exists : {false, true}) {
                const char* direction = isPull ? "pull" : "push";
                const char* where = exists ? "into an existing folder" : "to a new name";
                QTest::addRow("%s, empty folders inside, %s", direction, where) << isPull << exists << someEmpty;
                QTest::addRow("%s, an empty folder, %s", direction, where) << isPull << exists << QStringList{};
            }
    }
    void emptyFoldersArrive() {
        QFETCH(bool, isPull);
        QFETCH(bool, destinationExists);
        QFETCH(QStringList, files);
        QTemporaryDir local;
        const QString folder = u"Empty-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString sending = (isPull ? phonePath(folder) : local.filePath(u"Send"_s)) + u"/Album"_s;
        const QString receiving = isPull ? local.filePath(u"Receive"_s) : phonePath(folder + u"-copy"_s);
        QVERIFY(QDir().mkpath(sending));
        for (const QString& file : files) {
            if (file.endsWith(u'/'))
                QVERIFY(QDir().mkpath(sending + u"/"_s + file));
            else
                TreeFiles::write(sending + u"/"_s + file, file.toUtf8());
        }
        QVERIFY(QDir().mkpath(destinationExists ? receiving + u"/Album"_s : receiving));
        if (isPull)
            ADBClient::pull(serial(), u"/sdcard/"_s + folder + u"/Album"_s, receiving + u"/Album"_s, 0, {},
                            ADBClient::ItemKind::folder);
        else
            ADBClient::push(serial(), sending, u"/sdcard/"_s + folder + u"-copy/Album"_s, 0, {},
                            destinationExists);
        auto expected = TreeFiles::contents(sending);
        if (expected.isEmpty())
            expected.insert(QString(), {});
        auto arrived = TreeFiles::contents(receiving + u"/Album"_s);
        if (arrived.isEmpty() && QFileInfo(receiving + u"/Album"_s).isDir())
            arrived.insert(QString(), {});
        QCOMPARE(arrived, expected);
        QCOMPARE(QDir(receiving).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"Album"_s});
    }

    // adb leaves out of a folder copy what it cannot read or send and still reports it done: such a
    // folder copy is refused before anything is written.
    void folderCopiesThatWouldLeaveSomethingOut_data() {
        QTest::addColumn<bool>("isPull");
        QTest::addColumn<QString>("odd");  // below Album
        QTest::addColumn<QString>("what"); // a mode for a phone folder; "pipe" or "socket" locally
        QTest::addColumn<QString>("message");
        const QString unreadable = u"Cannot copy \u201cAlbum\u201d: the phone does not allow \u201c%1\u201d to be read."_s;
        QTest::newRow("phone subfolder unreadable")
            << true << u"Trip $(id) 'q'"_s << u"000"_s << unreadable.arg(u"Album/Trip $(id) 'q'"_s);
        QTest::newRow("phone subfolder listable only")
            << true << u"Trip $(id) 'q'"_s << u"444"_s << unreadable.arg(u"Album/Trip $(id) 'q'"_s);
        QTest::newRow("phone folder unreadable") << true << QString() << u"000"_s << unreadable.arg(u"Album"_s);
        const QString special =
            u"Cannot copy \u201cAlbum\u201d: \u201c%1\u201d is a pipe, socket or device, not a file or folder."_s;
        QTest::newRow("local pipe") << false << u"Trip $(id) 'q'/pipe"_s << u"pipe"_s << special.arg(u"Trip $(id) 'q'/pipe"_s);
        QTest::newRow("local socket") << false << u"sock"_s << u"socket"_s << special.arg(u"sock"_s);
    }
    void folderCopiesThatWouldLeaveSomethingOut() {
        QFETCH(bool, isPull);
        QFETCH(QString, odd);
        QFETCH(QString, what);
        QFETCH(QString, message);
        QTemporaryDir local;
        const QString folder = u"Odd-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString sending = isPull ? phonePath(folder) : local.filePath(u"Send"_s);
        const QString receiving = isPull ? local.filePath(u"Receive"_s) : phonePath(folder + u"-copy"_s);
        TreeFiles::write(sending + u"/Album/a.jpg"_s, "a");
        TreeFiles::write(sending + u"/Album/Trip $(id) 'q'/b.jpg"_s, "b");
        QDir().mkpath(receiving);
        const QByteArray oddPath = QFile::encodeName(sending + u"/Album/"_s + odd);
        if (what == u"pipe"_s) {
            QCOMPARE(::mkfifo(oddPath.constData(), 0644), 0);
        } else if (what == u"socket"_s) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(oddPath.size()) < sizeof(address.sun_path));
            std::copy(oddPath.cbegin(), oddPath.cend(), address.sun_path);
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
            ::close(socket); // the socket file stays
        } else {
            QCOMPARE(::chmod(oddPath.constData(), what.toUInt(nullptr, 8)), 0);
        }
        const auto error = thrownError([&] {
            if (isPull)
                ADBClient::pull(serial(), u"/sdcard/"_s + folder + u"/Album"_s, receiving + u"/Album"_s, 0, {},
                                ADBClient::ItemKind::folder);
            else
                ADBClient::push(serial(), sending + u"/Album"_s, u"/sdcard/"_s + folder + u"-copy/Album"_s, 0,
                                {}, false);
        });
        if (isPull)
            ::chmod(oddPath.constData(), 0755);
        QCOMPARE(error, std::optional(ADBError::executionFailed(message)));
        QCOMPARE(QDir(receiving).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A copy may be the first adb command and start the server: its notices are not the reason.
    void copyThatStartsTheServer() {
        QTemporaryDir home;
        ScopedEnvironmentVariable port("ANDROID_ADB_SERVER_PORT",
                                       QByteArray::number(phonesim::loopback::freePort()));
        ScopedEnvironmentVariable homeFolder("HOME", QFile::encodeName(home.path()));
        TreeFiles::write(localPath(u"present.bin"_s), "x");
        const auto error = thrownError([&] {
            ADBClient::push(u"nosuchphone"_s, localPath(u"present.bin"_s), u"/sdcard/present.bin"_s, 1);
        });
        QProcess::execute(*ADBClient::resolveADBPath(), {u"kill-server"_s});
        QCOMPARE(error, ADBError::executionFailed(
                            u"adb: error: failed to get feature set: device 'nosuchphone' not found"_s));
    }

    // Sizes beyond 32 bits: listed, found and copied with fractions that match the bytes.
    void fileOverFourGiB() {
        const qint64 size = (qint64(5) << 30) + 7;
        const QString name = u"Movies/huge.bin"_s;
        {
            QDir().mkpath(phonePath(u"Movies"_s));
            QFile file(phonePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse
            QVERIFY(file.seek(size - 3));
            file.write("END");
        }
        const QList<FileItem> listed = ADBClient::listDirectory(serial(), u"/sdcard/Movies"_s);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].sizeBytes, size);
        const QList<FileItem> found = ADBClient::search(serial(), u"/sdcard"_s, u"huge"_s, 200);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].sizeBytes, size);

        ProgressRecorder recorder;
        ADBClient::pull(serial(), u"/sdcard/"_s + name, localPath(u"huge.bin"_s), size, recorder.callback());
        QFile copy(localPath(u"huge.bin"_s));
        QCOMPARE(copy.size(), size);
        QVERIFY(copy.open(QIODevice::ReadOnly) && copy.seek(size - 3));
        QCOMPARE(copy.read(3), QByteArray("END"));
        copy.remove();
        QCOMPARE(recorder.contractBreach(), QString());
        const auto reports = recorder.reports();
        for (const auto& report : reports) {
            QCOMPARE(report.totalBytes, size);
            QVERIFY(report.transferredBytes <= size);
            QVERIFY(qAbs(double(report.transferredBytes) / double(size) - report.fraction) < 0.011);
        }
        QVERIFY(std::any_of(reports.begin(), reports.end(),
                            [](const auto& report) { return report.transferredBytes > (qint64(9) << 29); }));
    }

private:
    QString serial() const { return m_phone->serial(); }
    QString phonePath(const QString& relative) const { return m_phone->storagePath() + u"/"_s + relative; }
    QString localPath(const QString& relative) const { return m_local.filePath(relative); }

    std::unique_ptr<phonesim::AdbFixture> m_adb;
    phonesim::Device* m_phone = nullptr;
    QTemporaryDir m_local;
};

QTEST_GUILESS_MAIN(PhoneCopiesTest)
#include "tst_phonecopies.moc"
