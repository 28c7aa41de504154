/*
 * Checks the app's plain data types and the functions that turn them into text: equality and
 * hashes, labels for sizes, dates and transfer progress, the parts of a phone path, raw strings of
 * enums, and ids. Larger checks come in pairs: a slot ending in _data fills a table, and the slot
 * of the same name runs once per row and fetches its cells by column name. Smaller checks stand
 * alone in one slot. The tests build their own values and share only the locale set before the
 * first of them, so one can be run without the others.
 */
#include "Core/ByteCount.h"
#include "Core/FreshIds.h"
#include "Core/Models.h"
#include "Core/PhonePath.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Test tables hold their cells by meta-type, so the custom types used as columns are declared
// here. The macro specialises a global template and has to stay outside the namespace below and
// ahead of the columns that use it.
Q_DECLARE_METATYPE(FileItem)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QueueItemStatus)
Q_DECLARE_METATYPE(std::optional<PaneViewMode>)
Q_DECLARE_METATYPE(std::optional<AndroidSearchScope>)

namespace {

// Each call draws a new random id, so two calls give files that compare unequal. A test that needs
// equal files must copy one result.
FileItem sampleFile() {
    return {QUuid::createUuid(),
            u"a.txt"_s,
            u"/sdcard/a.txt"_s,
            false,
            12,
            std::nullopt,
            QDateTime(QDate(2024, 1, 5), QTime(13, 45))};
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order they are declared.
// A _data slot is not a test of its own; it is called to fill the table for its partner.
class ModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once ahead of the tests, so the variable is in place before the
    // first label is made. LC_ALL outranks LANG and the other LC_ variables.
    void initTestCase() {
        // Labels follow the user's locale; these expectations are written in US English.
        qputenv("LC_ALL", "en_US.UTF-8");
    }

    void fileItemEquality_data() {
        QTest::addColumn<FileItem>("a");
        QTest::addColumn<FileItem>("b");
        QTest::addColumn<bool>("equal");
        // One file serves both sides of the rows. Calling sampleFile() per cell would give
        // differing ids and make each pair unequal, whatever field the row is about.
        const FileItem base = sampleFile();
        // Works on a copy, so base keeps its values and a row differs from it only in the field
        // that the passed function touches.
        auto changed = [&base](auto change) {
            FileItem item = base;
            change(item);
            return item;
        };
        QTest::newRow("copy") << base << base << true;
        // The id counts in the comparison: the same name, path, size and date under a new id is a
        // different item.
        QTest::newRow("same entry listed again")
            << base << changed([](FileItem& i) { i.id = QUuid::createUuid(); }) << false;
        // An unknown size and a size of zero are different values, although sizeLabel() shows "0
        // B" for a file with no size too.
        QTest::newRow("no size vs size 0") << changed([](FileItem& i) { i.sizeBytes.reset(); })
                                           << changed([](FileItem& i) { i.sizeBytes = 0; }) << false;
        QTest::newRow("item count") << base << changed([](FileItem& i) { i.itemCount = 3; }) << false;
        QTest::newRow("no date") << base << changed([](FileItem& i) { i.modifiedAt.reset(); }) << false;
        QTest::newRow("path") << base << changed([](FileItem& i) { i.path = u"/sdcard/b/a.txt"_s; }) << false;
        QTest::newRow("folder flag") << base << changed([](FileItem& i) { i.isDirectory = true; }) << false;
    }
    void fileItemEquality() {
        QFETCH(FileItem, a);
        QFETCH(FileItem, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal values must hash alike under the same seed, here 7. Unequal ones may collide, so
        // nothing is asked of their hashes.
        if (equal)
            QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    void otherTypesEquality() {
        const AndroidDevice device{u"R58M123"_s, u"Pixel 7"_s, true, 256000, 1024000};
        AndroidDevice renamed = device;
        renamed.name = u"R58M123"_s;
        QCOMPARE(device, device);
        QVERIFY(device != renamed);

        const AndroidDevice placeholder = AndroidDevice::disconnectedPlaceholder();
        // The extra parentheses keep the braced value together: the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        QCOMPARE(placeholder, (AndroidDevice{u"\u2014"_s, QString(), false, 0, 0}));

        const QueueItem item{QUuid::createUuid(),
                             u"a.txt"_s,
                             false,
                             u"/sdcard/a.txt"_s,
                             u"/home/me/a.txt"_s,
                             TransferDirection::androidToMac,
                             QueueItemStatus::waiting(),
                             12};
        QueueItem started = item;
        // No byte has moved yet, so only the kind of status and its total set this item apart from
        // the waiting one.
        started.status = QueueItemStatus::transferring(0, 0, 12);
        QueueItem resized = item;
        resized.totalBytes = 0;
        QCOMPARE(item, item);
        QVERIFY(item != started);
        QVERIFY(item != resized);

        const StorageShortcut shortcut = MockData::shortcuts().first();
        StorageShortcut retitled = shortcut;
        retitled.title = u"Phone"_s;
        QVERIFY(shortcut != retitled);
        // Hashes a fresh copy, so the result has to come from the field values and not from the
        // address of the object.
        QCOMPARE(qHash(shortcut, 3), qHash(StorageShortcut(shortcut), 3));
    }

    void queueItemStatusEquality_data() {
        QTest::addColumn<QueueItemStatus>("a");
        QTest::addColumn<QueueItemStatus>("b");
        QTest::addColumn<bool>("equal");
        using S = QueueItemStatus;
        // The payload is the fraction done, the bytes done and the total. The next rows change one
        // part at a time, then keep the payload and change the kind.
        QTest::newRow("transferring, same payload")
            << S::transferring(0.5, 1, 2) << S::transferring(0.5, 1, 2) << true;
        QTest::newRow("transferring, other fraction")
            << S::transferring(0.5, 1, 2) << S::transferring(0.6, 1, 2) << false;
        QTest::newRow("transferring, other bytes")
            << S::transferring(0.5, 1, 2) << S::transferring(0.5, 1, 3) << false;
        QTest::newRow("paused is not transferring")
            << S::paused(0.5, 1, 2) << S::transferring(0.5, 1, 2) << false;
        QTest::newRow("paused, same payload") << S::paused(0.5, 1, 2) << S::paused(0.5, 1, 2) << true;
        QTest::newRow("failed, same message") << S::failed(u"x"_s) << S::failed(u"x"_s) << true;
        QTest::newRow("failed, other message") << S::failed(u"x"_s) << S::failed(u"y"_s) << false;
        QTest::newRow("waiting") << S::waiting() << S::waiting() << true;
        QTest::newRow("completed") << S::completed() << S::completed() << true;
        QTest::newRow("waiting is not completed") << S::waiting() << S::completed() << false;
        // With an empty message there is no text to tell the two apart, so the kind of status has
        // to be compared as well.
        QTest::newRow("failed with no message is not waiting") << S::failed({}) << S::waiting() << false;
    }
    void queueItemStatusEquality() {
        QFETCH(QueueItemStatus, a);
        QFETCH(QueueItemStatus, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Compared the other way round too, since equality has to be symmetric.
        QCOMPARE(b == a, equal);
    }

    void sizeLabel_data() {
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<std::optional<qint64>>("sizeBytes");
        QTest::addColumn<std::optional<qint64>>("itemCount");
        QTest::addColumn<QString>("expected");
        // A cell's type must be exactly that of its column. This gives an empty value of the right
        // type, which a bare std::nullopt would not be, and the counts below are wrapped for the
        // same reason.
        const std::optional<qint64> none;
        QTest::newRow("folder from a listing") << true << none << none << u"\u2014"_s;
        QTest::newRow("folder of one item") << true << none << std::optional<qint64>(1) << u"1 items"_s;
        QTest::newRow("folder of 12 items") << true << none << std::optional<qint64>(12) << u"12 items"_s;
        // A missing number reads differently by kind: a file falls back to "0 B", while a folder
        // without a count shows a dash.
        QTest::newRow("file without size") << false << none << none << u"0 B"_s;
        // Units are decimal: 1,048,576 bytes are 1.048576 MB, which rounds to 1.0 at one decimal
        // and loses its trailing zero.
        QTest::newRow("file of 1 MiB") << false << std::optional<qint64>(1048576) << none << u"1 MB"_s;
    }
    void sizeLabel() {
        QFETCH(bool, isDirectory);
        QFETCH(std::optional<qint64>, sizeBytes);
        QFETCH(std::optional<qint64>, itemCount);
        QFETCH(QString, expected);
        FileItem item = sampleFile();
        item.isDirectory = isDirectory;
        item.sizeBytes = sizeBytes;
        item.itemCount = itemCount;
        QCOMPARE(item.sizeLabel(), expected);
    }

    void modifiedLabel() {
        FileItem item = sampleFile();
        QCOMPARE(item.modifiedLabel(), u"Jan 5, 2024"_s);
        // One minute before midnight in local time. A label made in a time zone further east would
        // already say Jan 1, 2024.
        item.modifiedAt = QDateTime(QDate(2023, 12, 31), QTime(23, 59));
        QCOMPARE(item.modifiedLabel(), u"Dec 31, 2023"_s);
        item.modifiedAt.reset();
        QCOMPARE(item.modifiedLabel(), u"\u2014"_s);
    }

    void progressAndPercentLabels_data() {
        QTest::addColumn<QueueItemStatus>("status");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("percent");
        using S = QueueItemStatus;
        // A total of 0 stands for unknown, so the byte pair gives way to a plain text. The
        // percentage still works because it comes from the fraction, 0.3, and needs no total.
        QTest::newRow("unknown total") << S::transferring(0.3, 300, 0) << u"Transferring\u2026"_s << u"30%"_s;
        QTest::newRow("known total") << S::transferring(0.25, 500, 2000) << u"500 B / 2 KB"_s << u"25%"_s;
        // 0.125 is exact in binary, so 12.5 is a true half. Rounding halves to the even number
        // would give 12%.
        QTest::newRow("half rounds away from zero")
            << S::transferring(0.125, 1, 8) << u"1 B / 8 B"_s << u"13%"_s;
        QTest::newRow("start") << S::transferring(0, 0, 4200000) << u"0 B / 4.2 MB"_s << u"0%"_s;
        QTest::newRow("paused, unknown total")
            << S::paused(0.3, 300, 0) << u"Transferring\u2026"_s << u"30%"_s;
        QTest::newRow("paused, known total") << S::paused(0.25, 500, 2000) << u"500 B / 2 KB"_s << u"25%"_s;
        // For a failure the message itself takes the place of the progress text. With no message
        // the label is empty, while the percent column still says "Error".
        QTest::newRow("failed") << S::failed(u"adb: error: no space"_s) << u"adb: error: no space"_s
                                << u"Error"_s;
        QTest::newRow("failed, no message") << S::failed({}) << QString() << u"Error"_s;
        QTest::newRow("waiting") << S::waiting() << u"Waiting\u2026"_s << u"\u2014"_s;
        QTest::newRow("completed") << S::completed() << u"Done"_s << u"100%"_s;
    }
    void progressAndPercentLabels() {
        QFETCH(QueueItemStatus, status);
        QFETCH(QString, progress);
        QFETCH(QString, percent);
        // Only the status is set, so the totals in the expected texts, such as 2 KB, must come
        // from the status payload and not from the item's own totalBytes.
        QueueItem item;
        item.status = status;
        QCOMPARE(item.progressLabel(), progress);
        QCOMPARE(item.percentLabel(), percent);
    }

    void formatByteCount_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << u"0 B"_s;
        QTest::newRow("bytes") << qint64(532) << u"532 B"_s;
        QTest::newRow("below a kilobyte") << qint64(999) << u"999 B"_s;
        QTest::newRow("one kilobyte") << qint64(1000) << u"1 KB"_s;
        QTest::newRow("kilobytes have no decimals") << qint64(12345) << u"12 KB"_s;
        // The unit is settled after rounding: 999,500 bytes are 999.5 KB, which would round to
        // 1000 KB, so the next unit is used.
        QTest::newRow("rounding up crosses into megabytes") << qint64(999500) << u"1 MB"_s;
        QTest::newRow("megabytes have one decimal") << qint64(4200000) << u"4.2 MB"_s;
        QTest::newRow("trailing zero dropped") << qint64(3000000) << u"3 MB"_s;
        QTest::newRow("gigabytes have two decimals") << qint64(1070000000) << u"1.07 GB"_s;
        // 5 x 1024 x 1024 x 1024 bytes divided by 1,000,000,000 is 5.3687, shown with two
        // decimals.
        QTest::newRow("5 GiB") << qint64(5368709120) << u"5.37 GB"_s;
        QTest::newRow("terabytes") << qint64(2500000000000) << u"2.5 TB"_s;
    }
    void formatByteCount() {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(::formatByteCount(bytes), expected);
    }

    void segments_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        const QString internal = u"Internal Storage"_s;
        QTest::newRow("/sdcard/") << u"/sdcard/"_s << QStringList{internal};
        // The root and an empty path are shown as shared storage too, so the list of segments has
        // a first entry in these cases.
        QTest::newRow("/") << u"/"_s << QStringList{internal};
        QTest::newRow("empty") << QString() << QStringList{internal};
        QTest::newRow("/storage/emulated/0") << u"/storage/emulated/0"_s << QStringList{internal};
        QTest::newRow("/storage/emulated/0/DCIM/Camera")
            << u"/storage/emulated/0/DCIM/Camera"_s << QStringList{internal, u"DCIM"_s, u"Camera"_s};
        // Doubled and trailing slashes leave no empty segments behind.
        QTest::newRow("/sdcard//Music/") << u"/sdcard//Music/"_s << QStringList{internal, u"Music"_s};
        QTest::newRow("/storage/emulated")
            << u"/storage/emulated"_s << QStringList{u"storage"_s, u"emulated"_s};
        // The prefix is matched by whole folder names: "01" begins with "0" but is another folder,
        // so the path is split as it stands.
        QTest::newRow("/storage/emulated/01")
            << u"/storage/emulated/01"_s << QStringList{u"storage"_s, u"emulated"_s, u"01"_s};
        QTest::newRow("/storage/ABCD-1234/DCIM")
            << u"/storage/ABCD-1234/DCIM"_s << QStringList{u"storage"_s, u"ABCD-1234"_s, u"DCIM"_s};
        QTest::newRow("/data/local/tmp")
            << u"/data/local/tmp"_s << QStringList{u"data"_s, u"local"_s, u"tmp"_s};
        // Matching is case-sensitive, so this is an ordinary folder and not the shared storage.
        QTest::newRow("/SDCARD/x") << u"/SDCARD/x"_s << QStringList{u"SDCARD"_s, u"x"_s};
    }
    void segments() {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(AndroidPath::segments(path), expected);
    }

    void rawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<PaneViewMode>>("viewMode");
        QTest::addColumn<std::optional<AndroidSearchScope>>("scope");
        const std::optional<PaneViewMode> noMode;
        const std::optional<AndroidSearchScope> noScope;
        // Each string is tried against both enums, and a value of one must be refused by the
        // other. The optional wrapper makes the cell's type match its column.
        QTest::newRow("list") << u"list"_s << std::optional(PaneViewMode::list) << noScope;
        QTest::newRow("grid") << u"grid"_s << std::optional(PaneViewMode::grid) << noScope;
        QTest::newRow("thisFolder") << u"thisFolder"_s << noMode
                                    << std::optional(AndroidSearchScope::thisFolder);
        QTest::newRow("everywhere") << u"everywhere"_s << noMode
                                    << std::optional(AndroidSearchScope::everywhere);
        QTest::newRow("Grid") << u"Grid"_s << noMode << noScope;
        QTest::newRow("Everywhere") << u"Everywhere"_s << noMode << noScope;
        QTest::newRow("empty") << QString() << noMode << noScope;
    }
    void rawValues() {
        QFETCH(QString, raw);
        QFETCH(std::optional<PaneViewMode>, viewMode);
        QFETCH(std::optional<AndroidSearchScope>, scope);
        QCOMPARE(fromRawValue<PaneViewMode>(raw), viewMode);
        QCOMPARE(fromRawValue<AndroidSearchScope>(raw), scope);
        // Only a string that was recognised has a value to turn back, and that must give the same
        // string again.
        if (viewMode)
            QCOMPARE(rawValue(*viewMode), raw);
        if (scope)
            QCOMPARE(rawValue(*scope), raw);
    }

    void allCasesInOrder() {
        // Lists are compared by position, so changing the order of the cases fails here as well as
        // adding or dropping one.
        QCOMPARE(allPaneViewModes(), (QList<PaneViewMode>{PaneViewMode::list, PaneViewMode::grid}));
        QCOMPARE(allAndroidSearchScopes(),
                 (QList<AndroidSearchScope>{AndroidSearchScope::thisFolder, AndroidSearchScope::everywhere}));
    }

    void shortcuts() {
        const QList<StorageShortcut>& table = MockData::shortcuts();
        const QList<QStringList> expected{
            {u"Internal Storage"_s, u"/sdcard"_s, u"internaldrive"_s},
            {u"Download"_s, u"/sdcard/Download"_s, u"arrow.down.circle"_s},
            {u"DCIM"_s, u"/sdcard/DCIM"_s, u"camera"_s},
            {u"Movies"_s, u"/sdcard/Movies"_s, u"film"_s},
            {u"Pictures"_s, u"/sdcard/Pictures"_s, u"photo"_s},
            {u"Music"_s, u"/sdcard/Music"_s, u"music.note"_s},
            {u"Documents"_s, u"/sdcard/Documents"_s, u"doc"_s},
            {u"WhatsApp"_s, u"/sdcard/WhatsApp"_s, u"message"_s},
            {u"Recordings"_s, u"/sdcard/Recordings"_s, u"waveform"_s},
        };
        // Rows leave out the ids, which are checked on their own: none may be null and no two may
        // match.
        QList<QStringList> rows;
        QSet<QUuid> ids;
        for (const StorageShortcut& shortcut : table) {
            rows.append({shortcut.title, shortcut.path, shortcut.systemImage});
            QVERIFY(!shortcut.id.isNull());
            ids.insert(shortcut.id);
        }
        QCOMPARE(rows, expected);
        // A set drops duplicates, so equal sizes mean that no id was used twice.
        QCOMPARE(ids.size(), table.size());
        QCOMPARE(MockData::shortcuts(), table); // built once: the same ids again
    }

    void freshIds() {
        const QList<QUuid> ids = ::freshIds(1000);
        QCOMPARE(ids.size(), 1000);
        QSet<QUuid> distinct;
        for (const QUuid& id : ids) {
            // Version and variant are fixed bits inside a random UUID. Checking them on each id
            // catches raw random bytes that were not stamped as one.
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(id.variant(), QUuid::DCE);
            distinct.insert(id);
        }
        QCOMPARE(distinct.size(), ids.size());
        // Asking for none is valid and gives an empty list.
        QVERIFY(::freshIds(0).isEmpty());
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ModelsTest)
#include "tst_models.moc"
