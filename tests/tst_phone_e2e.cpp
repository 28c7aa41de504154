// Device queries and folder listing end to end: ADBClient, the real adb client and server, and
// the simulated phone with Android's own shell tools.
#include "ADB/ADBClient.h"
#include "phonesim/AdbFixture.h"
#include "support/ThrownError.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace phonesim;
using namespace Qt::StringLiterals;

namespace {

// Returns true only if the file opened and took the full size. The result of mkpath is not looked
// at: if the folder could not be made, opening the file fails and gives false.
bool writeFile(const QString& path, qsizetype size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'p')) == size;
}

// The part of a listed item that a test can state in advance. The random id is left out, and path
// and date are checked separately where they matter.
struct Entry {
    QString name;
    bool isDirectory = false;
    // Empty for folders, which is not the same as the 0 of an empty file.
    std::optional<qint64> size;

    bool operator==(const Entry&) const = default;
    // Orders by name alone, which is enough within one folder because its names are unique.
    bool operator<(const Entry& other) const { return name < other.name; }
};

// Sorts the result, so comparisons made through it say nothing about the order in which the
// phone's entries arrived. The expected list must be in the same name order.
QList<Entry> entries(const QList<FileItem>& items) {
    QList<Entry> result;
    for (const FileItem& item : items)
        result.append({item.name, item.isDirectory, item.sizeBytes});
    std::sort(result.begin(), result.end());
    return result;
}

// Files whose names a shell would take apart, expand or run.
const QStringList awkwardFileNames = {
    u"two  blanks.txt"_s,
    u"it's mine.txt"_s,
    u"say \"cheese\".jpg"_s,
    u"$(touch x)"_s,
    u"`touch x`"_s,
    u"-rf"_s,
    u"-la"_s,
    u"Привет мир.txt"_s,
    u"日本語ファイル.pdf"_s,
    u"emoji 😀🎉.png"_s,
    u"back\\slash"_s,
    u"semi;colon&amp|pipe"_s,
    u"star*quest?[a]"_s,
    u"dollar $HOME ${PATH}"_s,
    u"greater > less < .txt"_s,
    // Line breaks that the phone's tools do not end a line with.
    u"line\u2028separator.txt"_s,
    u"paragraph\u2029separator.txt"_s,
    u"carriage\rreturn.txt"_s,
    u"vertical\vtab.txt"_s,
    u"form\ffeed.txt"_s,
};

// Folders whose names would run a command in storage if the listing command were not quoted.
const QStringList awkwardFolderNames = {
    u"My Folder"_s,
    u"$(cd sdcard;touch x)"_s,
    u"`cd sdcard;touch x`"_s,
    u"x'; cd sdcard; touch x; '"_s,
    u"a\"; cd sdcard; touch x; \"b"_s,
    u"; cd sdcard; touch x"_s,
    u"-d"_s,
    u"Ünïcödé 📁"_s,
};

// Returns void because QVERIFY leaves a failing function with a plain return, which would not
// compile in one that returns a value.
void connectAll(AdbFixture& adb, const QList<Device*>& devices) {
    for (Device* device : devices)
        QVERIFY(adb.connect(*device));
}

} // namespace

// Each test builds its own fixture and follows one order: set the options, add the device, put
// files into its storage, connect, then query. A folder made under storagePath() is reached on the
// phone as /sdcard.
class PhoneEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectedDeviceWithModelAndStorage() {
        AdbFixture adb;
        DeviceOptions options;
        options.model = u"Pixel 8 Pro"_s;
        options.storageBytes = 128'000'000'000;
        Device& device = adb.addDevice(options);
        QVERIFY(writeFile(device.storagePath() + u"/DCIM/Camera/IMG_0001.jpg"_s, 5'000'000));
        QVERIFY(adb.connect(device));

        const AndroidDevice phone = ADBClient::fetchPrimaryDevice();
        QCOMPARE(phone.id, device.serial());
        QCOMPARE(phone.name, u"Pixel 8 Pro"_s);
        QVERIFY(phone.isConnected);
        // The total is expected in whole units of 1024 bytes, rounded down. 128,000,000,000 is
        // exactly 125,000,000 of them, so it comes back unchanged; one byte more would give the
        // same result.
        QCOMPARE(phone.totalBytes, qint64(128'000'000'000) / 1024 * 1024);
        // The space in use may exceed the size of the one photo, so a range is checked: at least
        // its 5,000,000 bytes and less than 100,000 on top.
        QVERIFY2(phone.usedBytes >= 5'000'000 && phone.usedBytes < 5'100'000,
                 qPrintable(QString::number(phone.usedBytes)));
    }

    void firstOfTwoDevicesIsUsed() {
        AdbFixture adb;
        DeviceOptions pixel, galaxy;
        pixel.model = u"Pixel 8"_s;
        galaxy.model = u"Galaxy A54"_s;
        Device& a = adb.addDevice(pixel);
        Device& b = adb.addDevice(galaxy);
        connectAll(adb, {&a, &b});

        QStringList serials = ADBClient::listDeviceSerials();
        QCOMPARE(serials.size(), 2);
        const AndroidDevice phone = ADBClient::fetchPrimaryDevice();
        // Has to come before the sort below, while first() is still the device that adb reported
        // first. The test does not assume which of the two that is.
        QCOMPARE(phone.id, serials.first());
        QCOMPARE(phone.name, phone.id == a.serial() ? a.model() : b.model());
        // From here on only the set of serials matters, so both lists are sorted before they are
        // compared.
        serials.sort();
        QStringList expected{a.serial(), b.serial()};
        expected.sort();
        QCOMPARE(serials, expected);
    }

    void unreadyDevicesCountAsAbsent_data() {
        QTest::addColumn<QStringList>("controls"); // one device each: ready, unauthorized or offline
        QTest::newRow("unauthorized") << QStringList{u"unauthorized"_s};
        QTest::newRow("offline") << QStringList{u"offline"_s};
        // The usable phone is connected between two unusable ones, so its state has to be looked
        // at and not just its place.
        QTest::newRow("ready among them") << QStringList{u"unauthorized"_s, u"ready"_s, u"offline"_s};
    }
    void unreadyDevicesCountAsAbsent() {
        QFETCH(QStringList, controls);

        AdbFixture adb;
        QStringList ready;
        for (const QString& control : controls) {
            DeviceOptions options;
            // The control word doubles as the model name, which lets the last check tell by name
            // that the ready phone was chosen.
            options.model = control;
            Device& device = adb.addDevice(options);
            // Both switches are set for each device; "ready" matches neither word and leaves both
            // off.
            device.setUnauthorized(control == u"unauthorized"_s);
            device.setOffline(control == u"offline"_s);
            QVERIFY(adb.connect(device));
            if (control == u"ready"_s)
                ready.append(device.serial());
        }

        // The first two rows expect an empty list here and no error. Only asking for the primary
        // device turns the absence of a phone into one.
        QCOMPARE(ADBClient::listDeviceSerials(), ready);
        const auto thrown = thrownError([] { ADBClient::fetchPrimaryDevice(); });
        if (ready.isEmpty()) {
            // Must pass before the next line reads the error, since there is nothing to read if
            // the call did not throw.
            QVERIFY(thrown);
            QCOMPARE(thrown->kind(), ADBError::Kind::noDevice);
        } else {
            QVERIFY(!thrown);
            QCOMPARE(ADBClient::fetchPrimaryDevice().name, u"ready"_s);
        }
    }

    void awkwardNamesAreListedExactly() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = device.storagePath() + u"/Odd/"_s;
        QList<Entry> expected;
        for (qsizetype i = 0; i < awkwardFileNames.size(); ++i) {
            // Sizes run 1, 11, 21 and so on, one for each name, so a size attached to the wrong
            // file is noticed even if both names are right.
            QVERIFY2(writeFile(folder + awkwardFileNames[i], 10 * i + 1), qPrintable(awkwardFileNames[i]));
            expected.append({awkwardFileNames[i], false, 10 * i + 1});
        }
        for (const QString& name : awkwardFolderNames) {
            QVERIFY2(QDir().mkpath(folder + name), qPrintable(name));
            expected.append({name, true, std::nullopt});
        }
        std::sort(expected.begin(), expected.end());
        QVERIFY(adb.connect(device));

        const QList<FileItem> items = ADBClient::listDirectory(device.serial(), u"/sdcard/Odd"_s);
        QCOMPARE(entries(items), expected);
        for (const FileItem& item : items) {
            QCOMPARE(item.path, u"/sdcard/Odd/"_s + item.name);
            // The phone prints minutes, in the time zone it shares with the computer.
            const qint64 modified = QFileInfo(folder + item.name).lastModified().toSecsSinceEpoch();
            // Checked first because the next line reads the value inside the optional.
            QVERIFY(item.modifiedAt);
            // Drops the seconds to match the phone's answer: a file changed at 12:34:56 is
            // expected as 12:34:00.
            QCOMPARE(item.modifiedAt->toSecsSinceEpoch(), modified - modified % 60);
        }
    }

    void browsingAwkwardFoldersRunsNothing_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : awkwardFolderNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void browsingAwkwardFoldersRunsNothing() {
        QFETCH(QString, name);

        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = u"/Odd/"_s + name;
        // A file of known size inside the folder shows that the listing went into it; an empty
        // answer would not.
        QVERIFY(writeFile(device.storagePath() + folder + u"/inside.txt"_s, 3));
        QVERIFY(adb.connect(device));

        // Both spellings of shared storage are tried, the second with a slash at the end, so
        // quoting has to hold for either form.
        for (const QString& path :
             QStringList{u"/sdcard"_s + folder, u"/storage/emulated/0"_s + folder + u'/'}) {
            const QList<FileItem> items = ADBClient::listDirectory(device.serial(), path);
            const QList<Entry> inside{{u"inside.txt"_s, false, 3}};
            QCOMPARE(entries(items), inside);
        }
        // The names carry commands that create a file called x in storage. The whole tree is
        // searched for it, hidden and special entries included, because it could land in any
        // folder.
        QDirIterator it(device.storagePath(), {u"x"_s}, QDir::AllEntries | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        // Asks hasNext() again for the message, as there is a path to report only when something
        // was found.
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // A phone that drops off mid-answer leaves adb with status 0: each shell query still fails.
    void cutAnswersFail_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("cutAfter");
        // The name and time of a row alone take well over 20 characters, so 5,000 rows exceed
        // 100,000 and the cut falls inside the answer.
        QTest::newRow("listing") << u"listing"_s << qint64(100'000);
        QTest::newRow("storage") << u"storage"_s << qint64(10);
        // A path such as /sdcard/Big/hit_00000.txt takes 26 characters with its line end. Forty of
        // them make 1,040, so a cut at 100 hits the first step, while the 1,500 of the next row
        // lets it finish.
        QTest::newRow("search's find") << u"search"_s << qint64(100);
        // find's 40 lines fit, stat's longer ones do not.
        QTest::newRow("search's stat") << u"search"_s << qint64(1'500);
    }
    void cutAnswersFail() {
        QFETCH(QString, query);
        QFETCH(qint64, cutAfter);
        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = device.storagePath() + u"/Big/"_s;
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 5'000; ++i)
            QVERIFY(
                QFile(folder + (i < 40 ? u"hit_%1.txt"_s : u"IMG_%1.jpg"_s).arg(i, 5, 10, QLatin1Char('0')))
                    .open(QIODevice::WriteOnly));
        QVERIFY(adb.connect(device));
        // The query is kept as one function so that the very same call runs twice, first with cut
        // answers and then with whole ones.
        const std::function<void()> run = [&] {
            if (query == u"listing"_s)
                QCOMPARE(ADBClient::listDirectory(device.serial(), u"/sdcard/Big"_s).size(), 5'000);
            else if (query == u"storage"_s)
                QCOMPARE(ADBClient::fetchPrimaryDevice().id, device.serial());
            else
                QCOMPARE(ADBClient::search(device.serial(), u"/sdcard/Big"_s, u"hit_"_s, 200).size(), 40);
        };

        // Set only after the phone is connected, so that the connection itself is not affected.
        device.cutShellAnswers(cutAfter);
        const auto thrown = thrownError(run);
        QVERIFY(thrown);
        QCOMPARE(thrown->description(), u"The phone stopped answering before it had sent everything. "
                                        "Check its connection and try again."_s);
        device.cutShellAnswers(std::nullopt);
        // With the limit lifted the same query has to succeed with its full count, which shows
        // that the failure came from the cut and not from the query.
        run();
    }

    // One blank after the time, then the name as it is: each of these is a file of its own.
    void namesWithBlanksAtEitherEnd() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = device.storagePath() + u"/Blanks/"_s;
        const QStringList names{u" lead.txt"_s, u"a.txt"_s, u"a.txt "_s, u"  two.txt  "_s};
        // Each file holds its own name as content, so a pull that trimmed a blank and fetched
        // "a.txt" for "a.txt " would bring back the wrong text.
        for (const QString& name : names)
            TreeFiles::write(folder + name, name.toUtf8());
        TreeFiles::write(folder + u"Music /song.mp3"_s, "song");
        QVERIFY(adb.connect(device));

        const QList<FileItem> items = ADBClient::listDirectory(device.serial(), u"/sdcard/Blanks"_s);
        QList<Entry> expected{{u"Music "_s, true, std::nullopt}};
        // The size is the length of the name in bytes: 9, 5, 6 and 11 for the four files.
        for (const QString& name : names)
            expected.append({name, false, name.toUtf8().size()});
        std::sort(expected.begin(), expected.end());
        QCOMPARE(entries(items), expected);

        QTemporaryDir local;
        for (const FileItem& item : items) {
            if (item.isDirectory) {
                // The folder's name ends in a blank, so the path has to keep it in front of the
                // added slash for the song to be found.
                QCOMPARE(entries(ADBClient::listDirectory(device.serial(), item.path + u'/')),
                         (QList<Entry>{{u"song.mp3"_s, false, 4}}));
                continue;
            }
            ADBClient::pull(device.serial(), item.path, local.filePath(item.name), 0);
            QCOMPARE(TreeFiles::read(local.filePath(item.name)), item.name.toUtf8());
        }
    }

    void nameThatIsNotUtf8() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = device.storagePath() + u"/Odd"_s;
        // Byte E9 is an accented e in Latin-1, but followed by a dot it is not valid UTF-8. The
        // next file has the same visible name in proper UTF-8, so the two must stay apart.
        TreeFiles::writeNamedByBytes(folder, "caf\xe9.txt", "latin-1");
        TreeFiles::write(folder + u"/caf\u00e9.txt"_s, "utf-8");
        TreeFiles::write(folder + u"/notes.txt"_s, "notes");
        QVERIFY(adb.connect(device));

        const QList<FileItem> items = ADBClient::listDirectory(device.serial(), u"/sdcard/Odd"_s);
        // Sizes 5 and 7 are the lengths of "utf-8" and "latin-1" and show which file got the
        // replacement character. The expected list is written in sorted order, as U+00E9 comes
        // before U+FFFD.
        QCOMPARE(entries(items), (QList<Entry>{{u"caf\u00e9.txt"_s, false, 5},
                                               {u"caf\uFFFD.txt"_s, false, 7},
                                               {u"notes.txt"_s, false, 5}}));
        // The comparison above has already shown that this entry exists, so the iterator can be
        // read without a check.
        const auto odd = std::find_if(items.cbegin(), items.cend(),
                                      [](const FileItem& item) { return item.name == u"caf\uFFFD.txt"_s; });
        QTemporaryDir local;
        const auto thrown =
            thrownError([&] { ADBClient::pull(device.serial(), odd->path, local.filePath(u"x"_s), 0); });
        QVERIFY(thrown);
        QCOMPARE(
            thrown->description(),
            u"The name \u201Ccaf\uFFFD.txt\u201D is not valid UTF-8 text, so it cannot be copied or opened."_s);
        // The refusal must leave nothing behind in the target folder, not even an empty file.
        QVERIFY(QDir(local.path()).isEmpty());
    }

    // toybox prints a link as "name -> target"; either side may hold an arrow of its own.
    void linksWithArrowsInTheirNames() {
        AdbFixture adb;
        // Shared storage refuses links: they are made before the phone starts.
        QTemporaryDir storage;
        const QString folder = storage.filePath(u"Links/"_s);
        TreeFiles::write(folder + u"c"_s, "c");
        TreeFiles::write(folder + u"y -> z"_s, "yz");
        // These two links print as "a -> b -> c" and "x -> y -> z". They look alike, but the name
        // ends at the second arrow in one and at the first in the other.
        QVERIFY(QFile::link(u"c"_s, folder + u"a -> b"_s));
        QVERIFY(QFile::link(u"y -> z"_s, folder + u"x"_s));
        DeviceOptions options;
        options.storageFolder = storage.path();
        Device& device = adb.addDevice(options);
        QVERIFY(adb.connect(device));

        const QList<FileItem> items = ADBClient::listDirectory(device.serial(), u"/sdcard/Links"_s);
        // A link is listed with its own size, the length of its target: 1 for "c" and 6 for "y ->
        // z". The real files hold 1 and 2 bytes.
        QCOMPARE(
            entries(items),
            (QList<Entry>{
                {u"a -> b"_s, false, 1}, {u"c"_s, false, 1}, {u"x"_s, false, 6}, {u"y -> z"_s, false, 2}}));
        for (const FileItem& item : items)
            QCOMPARE(item.path, u"/sdcard/Links/"_s + item.name);
    }

    void tenThousandEntries() {
        AdbFixture adb;
        Device& device = adb.addDevice();
        const QString folder = device.storagePath() + u"/DCIM/Camera/"_s;
        QVERIFY(QDir().mkpath(folder));
        QList<Entry> expected;
        for (int i = 0; i < 10'000; ++i) {
            // Padding to five digits makes name order equal number order, so the expected list
            // needs no sorting.
            const QString name = u"IMG_%1.jpg"_s.arg(i, 5, 10, QLatin1Char('0'));
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            expected.append({name, false, 0});
        }
        QVERIFY(adb.connect(device));

        const QList<FileItem> items = ADBClient::listDirectory(device.serial(), u"/sdcard/DCIM/Camera"_s);
        QCOMPARE(items.size(), 10'000);
        QCOMPARE(entries(items), expected);
        // Looks at the listing itself and not at entries(), which sorts: this is where the order
        // of the returned items is checked.
        QCOMPARE(items.first().name, u"IMG_00000.jpg"_s);
        QCOMPARE(items.last().name, u"IMG_09999.jpg"_s);
    }
};

QTEST_GUILESS_MAIN(PhoneEndToEndTest)
#include "tst_phone_e2e.moc"
