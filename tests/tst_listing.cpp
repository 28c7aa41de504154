/*
 * Checks how ADBClient turns the text that ls -la prints on a phone into FileItem values. The
 * tests go from the inside out: one line through parseLSLALine, a whole output through parseLSLA,
 * the order through sortInListingOrder, and last listDirectory, which also builds the adb command.
 * No phone is needed: TableADB answers a prepared argument list and records the calls, so it has
 * to be filled before listDirectory runs. Most cases are table rows, and whole listings are
 * compared as lines of text made by describe. The sort depends on the default locale, so
 * initTestCase fixes that first.
 */
#include "ADB/ADBClient.h"
#include "support/FakeTools.h"
#include "support/Fixtures.h"
#include "support/ThrownError.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

using Entry = std::optional<ADBClient::LSEntry>;
// Cells of a test table are stored by their meta type. Entry is a column type itself, and FileItem
// is the element type of the list column in listingOrder_data.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(FileItem)

namespace QTest {
// QCOMPARE calls this when two entries differ, so that the report shows both values. QtTest frees
// the returned buffer with delete[], which is why each path returns a qstrdup copy.
template <> char* toString(const Entry& entry) {
    if (!entry)
        return qstrdup("none");
    // The first arg call fills %1, the second fills %2 to %5 in one pass. Because of that single
    // pass, a percent sign and digit inside a name are printed as they are and not taken for a
    // place marker.
    const QString text =
        u"{dir=%1 size=%2 date=%3 time=%4 name=\"%5\"}"_s.arg(entry->isDirectory)
            .arg(entry->size ? QString::number(*entry->size) : u"none"_s, entry->date.value_or(u"none"_s),
                 entry->time.value_or(u"none"_s), entry->name);
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

namespace {

// Builds an expected entry. An empty date or time stands for "none", so rows can pass {} for both.
Entry entry(bool isDirectory, std::optional<qint64> size, const QString& date, const QString& time,
            const QString& name) {
    return ADBClient::LSEntry{isDirectory, size, date.isEmpty() ? std::nullopt : std::optional(date),
                              time.isEmpty() ? std::nullopt : std::optional(time), name};
}

// A QDateTime made without a time zone is in local time, which is how the parser is expected to
// read the phone's clock times.
QDateTime local(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// One listed item as text, so that a whole listing compares in one line.
QString describe(const FileItem& item) {
    // A folder gives "d /sdcard/Fixture/Music none 2024-01-05 13:45"; an item without a time ends
    // in a single "none". The path goes through displayText because it may carry marks for bytes
    // that are not UTF-8, and the expected lines hold U+FFFD in their place.
    return u"%1 %2 %3 %4"_s.arg(
        item.isDirectory ? u"d"_s : u"-"_s, ADBClient::displayText(item.path),
        item.sizeBytes ? QString::number(*item.sizeBytes) : u"none"_s,
        item.modifiedAt ? item.modifiedAt->toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) : u"none"_s);
}

// Keeps the order of the items, so comparing the result checks the sorting as well as the fields.
QStringList describe(const QList<FileItem>& items) {
    QStringList lines;
    for (const FileItem& item : items)
        lines.append(describe(item));
    return lines;
}

// An item for the sorting tests: name and kind vary, while id, size, count and time stay empty and
// so cannot influence the expected order.
FileItem named(const QString& name, bool isDirectory = false) {
    return {QUuid(), name, u"/sdcard/"_s + name, isDirectory, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot named like a test plus
// "_data" fills a table, and the test then runs once for each row.
class ListingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the tests and their tables.
    void initTestCase() {
        // Collation follows the user's locale; these expectations are written for US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A normal line holds mode, link count, owner, group, size, date and time, then the name. An
    // expected value of Entry() means that the line is no entry at all.
    void parseLSLALine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Entry>("expected");
        // The 3488 is the size of the folder's own record, not of its contents, so a folder is
        // expected to have no size.
        QTest::newRow("folder") << u"drwxrwx--x 4 root everybody 3488 2024-01-05 13:45 DCIM"_s
                                << entry(true, std::nullopt, u"2024-01-05"_s, u"13:45"_s, u"DCIM"_s);
        // The two blanks rule out splitting the line at blanks and joining the rest again, which
        // would give "My Song.mp3", a file that does not exist.
        QTest::newRow("blanks inside a name are kept")
            << u"-rw-rw---- 1 u0 everybody 1048576 2024-02-29 08:05 My  Song.mp3"_s
            << entry(false, 1048576, u"2024-02-29"_s, u"08:05"_s, u"My  Song.mp3"_s);
        QTest::newRow("tab inside a name is kept")
            << u"-rw-r--r-- 1 root root 1 2024-01-05 13:45 tab\tin name"_s
            << entry(false, 1, u"2024-01-05"_s, u"13:45"_s, u"tab\tin name"_s);
        // The target is cut off and the link counts as a file. "/sdcard/Music" is 13 bytes long,
        // not 21, but with a single arrow there is nothing to choose, so the mismatch does no
        // harm.
        QTest::newRow("link") << u"lrwxrwxrwx 1 root root 21 2024-01-05 13:45 music -> /sdcard/Music"_s
                              << entry(false, 21, u"2024-01-05"_s, u"13:45"_s, u"music"_s);
        // The separator is an arrow with a blank on both sides. The bare "->" in "a->b" is
        // therefore part of the name.
        QTest::newRow("link with an arrow in its own name")
            << u"lrwxrwxrwx 1 root root 2 2024-01-05 13:45 a->b -> c"_s
            << entry(false, 2, u"2024-01-05"_s, u"13:45"_s, u"a->b"_s);
        // A link's size is its target's length in bytes: the arrow before that many is the one.
        QTest::newRow("link with the arrow and blanks in its own name")
            << u"lrwxrwxrwx 1 root root 1 2024-01-05 13:45 a -> b -> c"_s
            << entry(false, 1, u"2024-01-05"_s, u"13:45"_s, u"a -> b"_s);
        // The same text as in the row before, but now the size is 6. "b -> c" is 6 bytes long, so
        // the first arrow is the separator and the name is "a".
        QTest::newRow("link whose target holds an arrow")
            << u"lrwxrwxrwx 1 root root 6 2024-01-05 13:45 a -> b -> c"_s
            << entry(false, 6, u"2024-01-05"_s, u"13:45"_s, u"a"_s);
        // The length counts UTF-8 bytes, not characters: 4 for the folder sign, 2 for the accented
        // letter and 2 for the Cyrillic one make 8. Counting UTF-16 units would give 4 and miss
        // the second arrow.
        QTest::newRow("link to a name in another script")
            << u"lrwxrwxrwx 1 root root 8 2024-01-05 13:45 ф -> ф -> 📁éф"_s
            << entry(false, 8, u"2024-01-05"_s, u"13:45"_s, u"ф -> ф"_s);
        // Neither "c" (1 byte) nor "b -> c" (6 bytes) is 99 bytes long, so the first arrow is
        // taken.
        QTest::newRow("link whose size does not match its target")
            << u"lrwxrwxrwx 1 root root 99 2024-01-05 13:45 a -> b -> c"_s
            << entry(false, 99, u"2024-01-05"_s, u"13:45"_s, u"a"_s);
        // The mode starts with "-" and not "l", so nothing is cut from the name.
        QTest::newRow("file with an arrow in its name")
            << u"-rw-r--r-- 1 root root 2 2024-01-05 13:45 plan -> draft"_s
            << entry(false, 2, u"2024-01-05"_s, u"13:45"_s, u"plan -> draft"_s);
        // "10, 58" takes two words where a size takes one, which moves the date and time one word
        // to the right. Size, date and time are then left out, but the name is still found.
        QTest::newRow("character device") << u"crw-rw---- 1 system system 10, 58 2024-01-05 13:45 tun"_s
                                          << entry(false, std::nullopt, {}, {}, u"tun"_s);
        // An unreadable size costs the entry its size and nothing else.
        QTest::newRow("size that is no number")
            << u"-rw-r--r-- 1 root root ? 2024-01-05 13:45 x.bin"_s
            << entry(false, std::nullopt, u"2024-01-05"_s, u"13:45"_s, u"x.bin"_s);
        // The text has the shape of a date, so this step keeps it. Whether the day exists is
        // settled later: in the "unreadable date" row further down, parseLSLA gives such a file no
        // time.
        QTest::newRow("bad date is kept as text") << u"-rw-r--r-- 1 root root 7 2024-13-45 13:45 x.bin"_s
                                                  << entry(false, 7, u"2024-13-45"_s, u"13:45"_s, u"x.bin"_s);
        // "24-1-5" does not even have the shape of a date, so the size 7 is dropped along with
        // date and time. Compare the row above, where only the calendar value is wrong and all
        // three stay.
        QTest::newRow("short date word") << u"-rw-r--r-- 1 root root 7 24-1-5 13:45 x.bin"_s
                                         << entry(false, std::nullopt, {}, {}, u"x.bin"_s);
        // The name starts one blank after the time and runs to the end of the line.
        QTest::newRow("blank at the start of a name")
            << u"-rw-r--r-- 1 root root    0 2024-01-05 13:45  lead.txt"_s
            << entry(false, 0, u"2024-01-05"_s, u"13:45"_s, u" lead.txt"_s);
        // Lines must not be trimmed: "a.txt" and "a.txt " can lie side by side in one folder, as
        // they do in the recorded listing of odd names.
        QTest::newRow("blank at the end of a name")
            << u"-rw-r--r-- 1 root root 5 2024-01-05 13:45 a.txt "_s
            << entry(false, 5, u"2024-01-05"_s, u"13:45"_s, u"a.txt "_s);
        // Three blanks follow the time. The first is the separator, the other two are the name.
        QTest::newRow("folder named by two blanks")
            << u"drwxr-xr-x 2 root root 4096 2024-01-05 13:45   "_s
            << entry(true, std::nullopt, u"2024-01-05"_s, u"13:45"_s, u"  "_s);
        // Of the two blanks before the arrow, one belongs to the separator and the other to the
        // name. The size 5 fits "a.txt".
        QTest::newRow("link whose name ends in a blank")
            << u"lrwxrwxrwx 1 root root 5 2024-01-05 13:45 lnk  -> a.txt"_s
            << entry(false, 5, u"2024-01-05"_s, u"13:45"_s, u"lnk "_s);
        // After the separating blank nothing is left, and an entry without a name is refused.
        QTest::newRow("only the blank after the time")
            << u"-rw-r--r-- 1 root root 7 2024-01-05 13:45 "_s << Entry();
        // Here even the separating blank is missing: seven words and no name.
        QTest::newRow("seven words") << u"-rw-r--r-- 1 root root 7 2024-01-05 13:45"_s << Entry();
        QTest::newRow("ten characters") << u"drwx 1 a b"_s << Entry();
        // The heading that ls prints above a long listing, not a file.
        QTest::newRow("total") << u"total 48"_s << Entry();
    }
    // QFETCH declares a local variable named after the column; its name and type have to match the
    // addColumn calls.
    void parseLSLALine() {
        QFETCH(QString, line);
        QFETCH(Entry, expected);
        QCOMPARE(ADBClient::parseLSLALine(line), expected);
    }

    // Each row is a whole output with the folder it came from. The expected lines stand in listing
    // order, folders first and then by name without regard to case. The size 5368709120 is 5 times
    // 2^30 and does not fit in 32 bits.
    void parseRecordedListing_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("expected");
        // Recorded with toybox ls -la on a folder made for it (a sparse 5 GiB file, a link, names
        // with runs of blanks, quotes, a tab, an arrow and an accent).
        QTest::newRow("toybox") << QString::fromUtf8(readFixture("toybox-ls-la.txt")) << u"/sdcard/Fixture"_s
                                << QStringList{
                                       u"d /sdcard/Fixture/Camera Roll none 2024-01-05 13:45"_s,
                                       u"d /sdcard/Fixture/Music none 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/Alpha.txt 1 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/alpha.txt 1 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/big video.mkv 5368709120 2023-12-31 23:59"_s,
                                       u"- /sdcard/Fixture/Bob's \"quoted\" name.txt 0 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/Été 2024.jpg 1 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/music 13 2025-06-30 00:00"_s,
                                       u"- /sdcard/Fixture/My  Song  03.mp3 5 2024-02-29 08:05"_s,
                                       u"- /sdcard/Fixture/notes.txt 1234 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/plan -> draft.txt 2 2024-01-05 13:45"_s,
                                       u"- /sdcard/Fixture/tab\tin name.txt 1 2024-01-05 13:45"_s,
                                   };
        // Recorded with toybox ls -la /dev: devices print "major, minor" where the size goes.
        QTest::newRow("toybox /dev") << QString::fromUtf8(readFixture("toybox-ls-la-dev.txt")) << u"/dev"_s
                                     << QStringList{
                                            u"- /dev/btrfs-control none none"_s,
                                            u"- /dev/console none none"_s,
                                            u"- /dev/fd 13 2026-12-18 22:10"_s,
                                            u"- /dev/loop0 none none"_s,
                                            u"- /dev/null none none"_s,
                                        };
        // The parent already ends in a slash, so joining must not add another: "/data", not
        // "//data".
        QTest::newRow("root builds single-slash paths")
            << u"total 8\ndrwxr-xr-x 2 root root 4096 2024-01-05 13:45 data\n"
               "lrwxrwxrwx 1 root root 21 2024-01-05 13:45 sdcard -> /storage/self/primary\n"_s
            << u"/"_s << QStringList{u"d /data none 2024-01-05 13:45"_s, u"- /sdcard 21 2024-01-05 13:45"_s};
        // Names that start with a dot are left out, "." and ".." among them. The CR has to go
        // before the name is read, or the last item would be called "seen.txt" plus a CR.
        QTest::newRow("hidden entries, blank lines, CR LF")
            << u"total 48\r\n\r\ndrwx------ 2 u0 u0 4096 2024-01-05 13:45 .\r\n"
               "drwx------ 2 u0 u0 4096 2024-01-05 13:45 ..\r\n-rw------- 1 u0 u0 9 2024-01-05 13:45 "
               ".config\r\n"
               "-rw------- 1 u0 u0 9 2024-01-05 13:45 seen.txt\r\n"_s
            << u"/sdcard"_s << QStringList{u"- /sdcard/seen.txt 9 2024-01-05 13:45"_s};
        // Recorded with toybox ls -la: names with blanks at either end, a Latin-1 name, a link.
        QTest::newRow("toybox, odd names")
            << ADBClient::decodePhoneText(readFixture("toybox-ls-la-odd-names.txt")) << u"/sdcard/Odd"_s
            << QStringList{
                   u"d /sdcard/Odd/   none 2024-01-05 13:45"_s,
                   u"d /sdcard/Odd/Music  none 2024-01-05 13:45"_s,
                   u"- /sdcard/Odd/ lead.txt 0 2024-01-05 13:45"_s,
                   u"- /sdcard/Odd/a.txt 0 2024-01-05 13:45"_s,
                   u"- /sdcard/Odd/a.txt  5 2024-01-05 13:45"_s,
                   u"- /sdcard/Odd/caf\uFFFD.txt 0 2024-01-05 13:45"_s,
                   u"- /sdcard/Odd/lnk  5 2024-01-05 13:45"_s,
               };
        // No file system name holds "/" or NUL; such a line is not an entry of this folder.
        QTest::newRow("names holding a slash or NUL")
            << u"-rw-r--r-- 1 r r 1 2024-01-05 13:45 ../up.txt\n-rw-r--r-- 1 r r 1 2024-01-05 13:45 a/b\n"
               "-rw-r--r-- 1 r r 1 2024-01-05 13:45 nul\u0000.txt\n-rw-r--r-- 1 r r 1 2024-01-05 13:45 ok\n"_s
            << u"/sdcard"_s << QStringList{u"- /sdcard/ok 1 2024-01-05 13:45"_s};
        // Month 13, and 30 February at 25:00: both lines look right but name no real moment. The
        // files are still listed with their size and just lack a time.
        QTest::newRow("unreadable date")
            << u"-rw-r--r-- 1 root root 7 2024-13-45 13:45 x.bin\n"
               "-rw-r--r-- 1 root root 7 2024-02-30 25:00 y.bin\n"_s
            << u"/sdcard"_s << QStringList{u"- /sdcard/x.bin 7 none"_s, u"- /sdcard/y.bin 7 none"_s};
        // Empty text gives an empty list, not an error.
        QTest::newRow("empty output") << QString() << u"/sdcard"_s << QStringList{};
    }
    void parseRecordedListing() {
        QFETCH(QString, output);
        QFETCH(QString, parent);
        QFETCH(QStringList, expected);
        const QList<FileItem> items = ADBClient::parseLSLA(output, parent);
        QCOMPARE(describe(items), expected);
        // Path and name must agree: what follows the last slash of the path, made displayable, is
        // the name. For "/sdcard/ok" that is "ok". The item count stays empty because ls -la does
        // not tell how many entries a folder holds.
        for (const FileItem& item : items) {
            QCOMPARE(item.name, ADBClient::displayText(item.path.mid(item.path.lastIndexOf(u'/') + 1)));
            QCOMPARE(item.itemCount, std::nullopt);
        }
    }

    // The phone prints a clock time without a zone. One winter and one summer date are used, so
    // that a fixed offset would show up wherever clocks change.
    void datesAreLocalTime() {
        const QList<FileItem> items =
            ADBClient::parseLSLA(u"drwxrwx--x 4 root everybody 3488 2024-01-05 13:45 DCIM\n"
                                 "-rw-r--r-- 1 root root 1 2024-07-14 02:30 summer.jpg\n"_s,
                                 u"/sdcard"_s);
        // A failed QCOMPARE leaves the test function, so the indexing below cannot run past the
        // end of a short list.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].modifiedAt, std::optional(local(2024, 1, 5, 13, 45)));
        QCOMPARE(items[1].modifiedAt, std::optional(local(2024, 7, 14, 2, 30)));
    }

    void datesAcrossAClockChange() {
        // The day clocks go forward in Berlin: 02:30 does not exist there, 01:59 and 03:00 do.
        if (!QFile::exists(u"/usr/share/zoneinfo/Europe/Berlin"_s))
            QSKIP("no time-zone data");
        // A named object, so that it lives to the end of the test. A temporary would be gone again
        // before the parse and the offsets read below.
        const ScopedEnvironmentVariable zone("TZ", QByteArray("Europe/Berlin"));
        const QList<FileItem> items = ADBClient::parseLSLA(u"-rw-r--r-- 1 r r 1 2024-03-31 01:59 a\n"
                                                           "-rw-r--r-- 1 r r 1 2024-03-31 03:00 b\n"
                                                           "-rw-r--r-- 1 r r 1 2024-03-30 12:00 c\n"
                                                           "-rw-r--r-- 1 r r 1 2024-04-01 12:00 d\n"
                                                           "-rw-r--r-- 1 r r 1 2024-03-31 02:30 e\n"_s,
                                                           u"/sdcard"_s);
        QCOMPARE(items.size(), 5);
        // Berlin is one hour ahead of UTC before the change, so 01:59 is 00:59 UTC.
        QCOMPARE(items[0].modifiedAt->toMSecsSinceEpoch(),
                 QDateTime(QDate(2024, 3, 31), QTime(0, 59), Qt::UTC).toMSecsSinceEpoch());
        // After the change it is two hours ahead: 03:00 is 01:00 UTC, just one minute after the
        // item above.
        QCOMPARE(items[1].modifiedAt->toMSecsSinceEpoch(),
                 QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch());
        // The days around the change keep their own offsets, 3600 seconds in winter time and 7200
        // in summer time.
        QCOMPARE(items[2].modifiedAt->offsetFromUtc(), 3600);
        QCOMPARE(items[3].modifiedAt->offsetFromUtc(), 7200);
        // The skipped 02:30 is not moved to a neighbouring hour. The file is listed without a
        // time.
        QCOMPARE(items[4].modifiedAt, std::nullopt);
    }

    // Parses the same text twice, so the ids are what can differ between the two lists.
    void idsAreFreshPerListing() {
        const QString output = QString::fromUtf8(readFixture("toybox-ls-la.txt"));
        const QList<FileItem> first = ADBClient::parseLSLA(output, u"/sdcard"_s);
        const QList<FileItem> second = ADBClient::parseLSLA(output, u"/sdcard"_s);
        QSet<QUuid> ids;
        for (const QList<FileItem>& listing : {first, second})
            for (const FileItem& item : listing)
                ids.insert(item.id);
        // A set drops duplicates, so the sizes match only if no id occurs twice, neither within
        // one listing nor across both.
        QCOMPARE(ids.size(), first.size() + second.size());
        QVERIFY(!ids.contains(QUuid()));
        // Two listings of an unchanged folder are unequal, because comparing items includes the
        // id.
        QVERIFY(first != second);
    }

    void listingOrder_data() {
        QTest::addColumn<QList<FileItem>>("items");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("folders first, case ignored")
            << QList<FileItem>{named(u"b.txt"_s), named(u"Alpha"_s, true), named(u"a.txt"_s),
                               named(u"beta"_s, true)}
            << QStringList{u"Alpha"_s, u"beta"_s, u"a.txt"_s, u"b.txt"_s};
        // "a" moves to the front while the three spellings of "readme" keep the order they came
        // in, so the sort has to be stable.
        QTest::newRow("names equal but for case keep their order")
            << QList<FileItem>{named(u"readme"_s), named(u"README"_s), named(u"Readme"_s), named(u"a"_s)}
            << QStringList{u"a"_s, u"readme"_s, u"README"_s, u"Readme"_s};
        // With the input reversed the result is reversed too. A hidden second rule, such as
        // capitals first, would fail one of the two rows.
        QTest::newRow("the same, the other way round")
            << QList<FileItem>{named(u"Readme"_s), named(u"README"_s), named(u"readme"_s)}
            << QStringList{u"Readme"_s, u"README"_s, u"readme"_s};
        // By code point "Zebra" would come first and the accented word last. The locale puts the
        // accented e with the plain one, between "eagle" and "fig".
        QTest::newRow("accents by the locale's rules")
            << QList<FileItem>{named(u"Zebra"_s), named(u"\u00e9clair"_s), named(u"apple"_s),
                               named(u"eagle"_s), named(u"fig"_s)}
            << QStringList{u"apple"_s, u"eagle"_s, u"\u00e9clair"_s, u"fig"_s, u"Zebra"_s};
        // The character "1" sorts before "9", so "img10" comes before "img9".
        QTest::newRow("digits are not read as numbers")
            << QList<FileItem>{named(u"img10"_s), named(u"img9"_s), named(u"img1"_s)}
            << QStringList{u"img1"_s, u"img10"_s, u"img9"_s};
        QTest::newRow("empty") << QList<FileItem>{} << QStringList{};
    }
    // QFETCH makes a copy, so sorting in place leaves the table row as it was.
    void listingOrder() {
        QFETCH(QList<FileItem>, items);
        QFETCH(QStringList, expected);
        ADBClient::sortInListingOrder(items);
        QStringList names;
        for (const FileItem& item : items)
            names.append(item.name);
        QCOMPARE(names, expected);
    }

    // adb hands the command to a shell on the phone, which splits it again. The quotes must
    // therefore be part of the argument itself. The slash at the end makes ls list what is inside
    // when the folder is a link, as /sdcard is in the root listing above.
    void listDirectoryQuotesTheFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lsArgument");
        QTest::addColumn<QString>("firstPath");
        // A single quote cannot stand inside single quotes. The text is closed, an escaped quote
        // is added, and the text is opened again.
        QTest::newRow("apostrophe and blank")
            << u"/sdcard/Bob's files"_s << uR"('/sdcard/Bob'\''s files/')"_s << u"/sdcard/Bob's files/DCIM"_s;
        QTest::newRow("trailing slash") << u"/sdcard/"_s << u"'/sdcard/'"_s << u"/sdcard/DCIM"_s;
        QTest::newRow("root") << u"/"_s << u"'/'"_s << u"/DCIM"_s;
        // White space alone counts as empty, and an empty path leads to /sdcard.
        QTest::newRow("empty means internal storage") << u" \n"_s << u"'/sdcard/'"_s << u"/sdcard/DCIM"_s;
        // Between single quotes the shell takes $( ), the semicolon and the backticks as plain
        // characters, so nothing in the name is run.
        QTest::newRow("shell characters") << u"/sdcard/$(reboot); `x`"_s << u"'/sdcard/$(reboot); `x`/'"_s
                                          << u"/sdcard/$(reboot); `x`/DCIM"_s;
    }
    void listDirectoryQuotesTheFolder() {
        QFETCH(QString, path);
        QFETCH(QString, lsArgument);
        QFETCH(QString, firstPath);
        TableADB fake;
        const QStringList arguments{u"-s"_s, u"R58M123"_s, u"shell"_s, u"ls"_s, u"-la"_s, lsArgument};
        fake.respond(arguments, "total 8\ndrwxrwx--x 4 root everybody 3488 2024-01-05 13:45 DCIM\n"
                                "-rw-rw---- 1 u0 everybody 10 2024-01-05 13:45 a b.txt\n");
        const QList<FileItem> items = ADBClient::listDirectory(u"R58M123"_s, path);
        // Exactly one call, with exactly these arguments: the folder is not probed first.
        QCOMPARE(fake.calls(), QList<QStringList>{arguments});
        QCOMPARE(items.size(), 2);
        // The paths of the items are built from the plain folder name, without the shell's quotes.
        QCOMPARE(items[0].path, firstPath);
    }

    // The byte E9 followed by a dot is not valid UTF-8. One such name must not cost the listing
    // its other entries.
    void listDirectoryKeepsEveryOtherName() {
        TableADB fake;
        fake.respond({u"-s"_s, u"S"_s, u"shell"_s, u"ls"_s, u"-la"_s, u"'/sdcard/'"_s},
                     "total 8\n-rw-r--r-- 1 r r 1 2024-01-05 13:45 caf\xe9.txt\n"
                     "-rw-r--r-- 1 r r 2 2024-01-05 13:45 b.txt\n");
        const QList<FileItem> items = ADBClient::listDirectory(u"S"_s, u"/sdcard"_s);
        QCOMPARE(items.size(), 2);
        // The phone sent this file second; listDirectory returns its items sorted.
        QCOMPARE(items[0].name, u"b.txt"_s);
        QCOMPARE(items[1].name, u"caf\uFFFD.txt"_s);
        // The name merely shows U+FFFD, but the path still tells that bytes could not be decoded.
        // Later calls rely on that to refuse it.
        QVERIFY(ADBClient::hasUndecodableBytes(items[1].path));
    }

    void listDirectoryFailures_data() {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("message");
        // The user sees what ls wrote to its error output, without the line break at the end.
        QTest::newRow("ls fails") << false << u"ls: /sdcard/nope/: No such file or directory"_s;
        QTest::newRow("answer cut")
            << true
            << u"The phone stopped answering before it had sent everything. Check its connection and try again."_s;
    }
    void listDirectoryFailures() {
        QFETCH(bool, cut);
        QFETCH(QString, message);
        TableADB fake;
        const QStringList arguments{u"-s"_s, u"S"_s, u"shell"_s, u"ls"_s, u"-la"_s, u"'/sdcard/nope/'"_s};
        // The cut answer holds a complete, readable line. It must still be an error, since a
        // partial list would look as if the other files were gone.
        if (cut)
            fake.respondCut(arguments, "total 8\n-rw-r--r-- 1 r r 1 2024-01-05 13:45 a.txt\n");
        else
            fake.respond(arguments, "", "ls: /sdcard/nope/: No such file or directory\n", 1);
        const auto thrown = thrownError([] { ADBClient::listDirectory(u"S"_s, u"/sdcard/nope"_s); });
        QVERIFY(thrown);
        // Both failures have the same kind; the message is what tells them apart.
        QCOMPARE(thrown->kind(), ADBError::Kind::executionFailed);
        QCOMPARE(thrown->message(), message);
    }

    // Such a folder is refused before adb is asked, so no answer is prepared and no call may be
    // recorded.
    void folderWhoseNameIsNotUtf8IsNotListed() {
        TableADB fake;
        const auto thrown = thrownError(
            [] { ADBClient::listDirectory(u"S"_s, ADBClient::decodePhoneText("/sdcard/caf\xe9/")); });
        QVERIFY(thrown);
        // The message names the last part of the path, without the slash that followed it.
        QCOMPARE(
            thrown->description(),
            u"The name \u201Ccaf\uFFFD\u201D is not valid UTF-8 text, so it cannot be copied or opened."_s);
        QCOMPARE(fake.calls(), QList<QStringList>());
    }
};

// Nothing here needs a screen, so a main function without a GUI application is enough. The moc
// output is included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ListingTest)
#include "tst_listing.moc"
