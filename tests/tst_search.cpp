// The device-wide search against a fake adb whose shell runs the command it is given, with find
// and stat replaced by functions that log their arguments and print canned output.
#include "ADB/ADBClient.h"
#include "support/ItemFields.h"
#include "support/ScriptADB.h"
#include "support/ThrownError.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Paths containing "nostat" get no stat line; "DCIM" and "Music" are folders. A file "cut-find"
// or "cut-stat" makes that answer stop short, as a phone that drops off.
constexpr char fakeShell[] = R"(
printf '%s\0' "$4" >> "$here/commands"
find() { printf '%s\n' "$@" > "$here/find-arguments"; cat "$here/find-output"; }
stat() {
  shift 2
  [ -e "$here/stat-fails" ] && return 1
  for p in "$@"; do
    case "$p" in
      *nostat*) ;;
      */DCIM|*/Music) echo "$p|directory|4096|1700000000" ;;
      *) echo "$p|regular file|12|1700000000" ;;
    esac
  done
}
eval "$4"
[ -e "$here/stat-fails" ] && case "$4" in stat*) exit 1 ;; esac
case "$4" in find*) [ -e "$here/cut-find" ] && marker= ;; stat*) [ -e "$here/cut-stat" ] && marker= ;; esac
exit 0
)";

// Returns the shell commands in the order they ran. The fake ends each with a NUL, which no
// argument can contain, so a command with line breaks stays whole. The split leaves an empty piece
// after the last NUL, which is skipped; if no command ran, the list is empty.
QStringList commandsRun(const ScriptADB& adb) {
    QStringList commands;
    for (const QByteArray& command : adb.readFile(u"commands"_s).split('\0'))
        if (!command.isEmpty())
            commands.append(QString::fromUtf8(command));
    return commands;
}

// Builds the exact stat command expected for one batch. The format gives name, type, size and
// modification time in seconds, the order that `parseSearchMetadata` reads. The closing `true`
// keeps one vanished file from failing the whole batch. Quoting comes from the client itself, so
// it is findCommand that checks it against literal text.
QString statCommand(const QStringList& batch) {
    QStringList quoted;
    for (const QString& path : batch)
        quoted.append(ADBClient::shellQuote(path));
    return u"stat -c '%n|%F|%s|%Y' "_s + quoted.join(u' ') + u" 2>/dev/null; true"_s;
}

} // namespace

// Most tests store what find shall print, call `search`, and then check the items or the logged
// commands. A search with hits runs find once and then stat on batches of hits, so entry 0 of the
// log is find and `mid(1)` holds the stat commands.
class SearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitizeSearchQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("cleaned");
        const QString removed = u"'\"\\*?[]{};|&$`<>!()\n\r\t"_s;
        // Guards the escapes in the literal above: a slip there would silently drop a row.
        QCOMPARE(removed.size(), 22);
        // The character sits between two letters, so trimming can't be what removes a line break
        // or tab. Rows are named by code point because control characters can't be read in a test
        // name.
        for (const QChar c : removed)
            QTest::addRow("U+%04X", c.unicode()) << u"a"_s + c + u"b"_s << u"ab"_s;
        QTest::newRow("trimmed") << " ab "
                                 << "ab";
        QTest::newRow("inner blank stays") << "my file"
                                           << "my file";
        QTest::newRow("parentheses") << "photo(1)"
                                     << "photo1";
        // The user's own wildcards go; the search puts one asterisk on either side of the cleaned
        // text itself.
        QTest::newRow("wildcard") << "*.jpg"
                                  << ".jpg";
        // Removing the asterisks leaves " ab ", so trimming has to come after the removal.
        QTest::newRow("trimmed again") << "* ab *"
                                       << "ab";
        QTest::newRow("other characters stay") << "a#%~=+,@b"
                                               << "a#%~=+,@b";
    }
    void sanitizeSearchQuery() {
        QFETCH(QString, query);
        QFETCH(QString, cleaned);
        QCOMPARE(ADBClient::sanitizeSearchQuery(query), cleaned);
    }

    void shortQueryRunsNothing_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("one character") << "a";
        // Length counts after cleaning: three characters are typed, but just "a" is left, one
        // below the minimum of two.
        QTest::newRow("one after cleaning") << "'a*";
        QTest::newRow("blanks") << "  \n";
        // This character takes two UTF-16 units, so QString's size is 2. The row passes only if
        // whole characters are counted.
        QTest::newRow("one character of two code units") << u"\U0001F600"_s;
    }
    void shortQueryRunsNothing() {
        QFETCH(QString, query);
        // Needed although nothing should run: it would log any command that was started by
        // mistake.
        ScriptADB adb(fakeShell);
        QCOMPARE(ADBClient::search(u"S"_s, u"/sdcard"_s, query, 200), QList<FileItem>());
        QCOMPARE(commandsRun(adb), QStringList());
    }

    void findCommand_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("findArguments");
        // The root loses its trailing slash and the query its outer blanks; the inner blank stays
        // within the quotes. `command` is the text sent to the phone, `findArguments` what find
        // receives once a shell has read that text.
        QTest::newRow("blank in the query")
            << "/sdcard/"
            << " my file "
            << "find -L '/sdcard' -iname '*my file*' 2>/dev/null | head -n 200; true"
            << QStringList{u"-L"_s, u"/sdcard"_s, u"-iname"_s, u"*my file*"_s};
        // A quote can't be escaped within single quotes, so the text closes them, adds an escaped
        // quote and opens them again. The arguments show that the shell turns this back into
        // Bob's.
        QTest::newRow("quote in the root")
            << "/sdcard/Bob's"
            << "*.jpg"
            << "find -L '/sdcard/Bob'\\''s' -iname '*.jpg*' 2>/dev/null | head -n 200; true"
            << QStringList{u"-L"_s, u"/sdcard/Bob's"_s, u"-iname"_s, u"*.jpg*"_s};
        // An empty root means /sdcard, not the phone's whole file system.
        QTest::newRow("empty root") << ""
                                    << "ab"
                                    << "find -L '/sdcard' -iname '*ab*' 2>/dev/null | head -n 200; true"
                                    << QStringList{u"-L"_s, u"/sdcard"_s, u"-iname"_s, u"*ab*"_s};
        // The operators vanish but the blanks around them stay, hence the double blanks between x,
        // y, z and w.
        QTest::newRow("shell characters in the query")
            << "/sdcard"
            << "$(reboot); `x` | y && z > w"
            << "find -L '/sdcard' -iname '*reboot x  y  z  w*' 2>/dev/null | head -n 200; true"
            << QStringList{u"-L"_s, u"/sdcard"_s, u"-iname"_s, u"*reboot x  y  z  w*"_s};
    }
    void findCommand() {
        QFETCH(QString, root);
        QFETCH(QString, query);
        QFETCH(QString, command);
        QFETCH(QStringList, findArguments);
        ScriptADB adb(fakeShell);
        // An empty file makes find report no hits.
        adb.writeFile(u"find-output"_s, {});
        QCOMPARE(ADBClient::search(u"S"_s, root, query, 200), QList<FileItem>());
        // Exactly one command: without hits no stat may follow.
        QCOMPARE(commandsRun(adb), QStringList{command});
        // The fake find writes one argument per line, so an argument that the shell had split
        // would appear as two entries.
        QCOMPARE(QString::fromUtf8(adb.readFile(u"find-arguments"_s)).split(u'\n', Qt::SkipEmptyParts),
                 findArguments);
    }

    // A line counts as a hit if it is a plain path below the root: no empty, "." or ".." part, no
    // NUL, nothing in front. /sdcardx/g.jpg fails since it shares the letters of /sdcard but not
    // the folder. The line with a NUL is built with its length, 15, because a QByteArray made from
    // a bare literal would end at the NUL.
    void findOutput_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("found");
        const QString sdcard = u"/sdcard"_s;
        // Hidden is judged by the last name alone: /sdcard/.hidden goes, while b.jpg stays
        // although its folder starts with a dot.
        QTest::newRow("root, duplicates and hidden names left out")
            << sdcard
            << QByteArray("/sdcard\n/sdcard/DCIM/a.jpg\n/sdcard/DCIM/a.jpg\n/sdcard/.hidden\n/sdcard/.thumbs/"
                          "b.jpg\n")
            << QStringList{u"/sdcard/DCIM/a.jpg"_s, u"/sdcard/.thumbs/b.jpg"_s};
        // Carriage returns and trailing slashes are removed before comparing, so the first line
        // equals the root and is dropped, and both forms of x.txt become one hit.
        QTest::newRow("lines normalized")
            << sdcard << QByteArray("/sdcard/\r\n/sdcard/x.txt\r\n/sdcard/x.txt/\n\n")
            << QStringList{u"/sdcard/x.txt"_s};
        // "a.txt" and "a.txt " are two different files on the phone. Trimming the lines would
        // merge them and send stat a wrong path.
        QTest::newRow("blanks at either end belong to the name")
            << sdcard
            << QByteArray("/sdcard/ lead.txt\n/sdcard/a.txt \n/sdcard/a.txt\n/sdcard/Music /x.txt\n")
            << QStringList{u"/sdcard/ lead.txt"_s, u"/sdcard/a.txt"_s, u"/sdcard/a.txt "_s,
                           u"/sdcard/Music /x.txt"_s};
        // What a name holding a line break leaves on the line after it is no path below the root.
        QTest::newRow("lines that are no plain path below the root")
            << sdcard
            << QByteArray(
                   "/sdcard/a.jpg\nline.jpg\n  /sdcard/b.jpg\n/sdcard/../data/c.jpg\n/sdcard/d/./e.jpg\n"
                   "/sdcard//f.jpg\n/sdcardx/g.jpg\n") +
                   QByteArray("/sdcard/h\0.jpg\n", 15)
            << QStringList{u"/sdcard/a.jpg"_s};
        // With "/" as root the prefix is already a slash, so /data/a.jpg must pass while "/"
        // itself and the double slash in //b.jpg are dropped.
        QTest::newRow("root folder") << u"/"_s << QByteArray("/\n/data/a.jpg\n//b.jpg\n/sdcard/c.jpg\n")
                                     << QStringList{u"/data/a.jpg"_s, u"/sdcard/c.jpg"_s};
        // The fake stat reports DCIM and Music as folders, so they lead. Within a group the last
        // name decides: DCIM comes before Music although /sdcard/A/Music would be the earlier
        // path.
        QTest::newRow("folders first, then names")
            << sdcard
            << QByteArray(
                   "/sdcard/b.txt\n/sdcard/A/Music\n/sdcard/a.txt\n/sdcard/DCIM\n/sdcard/..\n/sdcard/.\n")
            << QStringList{u"/sdcard/DCIM"_s, u"/sdcard/A/Music"_s, u"/sdcard/a.txt"_s, u"/sdcard/b.txt"_s};
    }
    void findOutput() {
        QFETCH(QString, root);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, found);
        ScriptADB adb(fakeShell);
        adb.writeFile(u"find-output"_s, output);
        QCOMPARE(itemPaths(ADBClient::search(u"S"_s, root, u"ab"_s, 200)), found);
    }

    void nameThatIsNotUtf8IsFoundWithoutDetails() {
        ScriptADB adb(fakeShell);
        // Byte 0xE9 followed by '.' is not valid UTF-8. The decoded name no longer matches the
        // file on the phone, so this hit is listed without details.
        adb.writeFile(u"find-output"_s, "/sdcard/caf\xe9.jpg\n/sdcard/b.jpg\n");
        const QList<FileItem> items = ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200);
        QCOMPARE(items.size(), 2);
        // Sorted by name, b.jpg comes first although find printed it second.
        QCOMPARE(items[0].name, u"b.jpg"_s);
        QCOMPARE(items[0].sizeBytes, 12);
        QCOMPARE(items[1].name, u"caf\uFFFD.jpg"_s);
        QCOMPARE(items[1].sizeBytes, std::nullopt);
        // stat is never handed a name other than the phone's.
        QCOMPARE(commandsRun(adb).mid(1), QStringList{statCommand({u"/sdcard/b.jpg"_s})});
    }

    void hitDetails() {
        ScriptADB adb(fakeShell);
        adb.writeFile(u"find-output"_s, "/sdcard/DCIM\n/sdcard/a|b.txt\n/sdcard/nostat.txt\n");
        const QList<FileItem> items = ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200);
        QCOMPARE(items.size(), 3);
        // This is 1700000000 seconds since the epoch, the time the fake stat prints, in UTC.
        const QDateTime modified(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC);

        QCOMPARE(items[0].name, u"DCIM"_s);
        QVERIFY(items[0].isDirectory);
        // stat does report 4096 for the folder, but that is no size of its contents, so the item
        // leaves it out.
        QCOMPARE(items[0].sizeBytes, std::nullopt);
        QCOMPARE(items[0].modifiedAt, modified);

        // The bar is also stat's field separator, so the name has to be what remains after the
        // last three fields are taken off.
        QCOMPARE(items[1].name, u"a|b.txt"_s);
        QCOMPARE(items[1].path, u"/sdcard/a|b.txt"_s);
        QVERIFY(!items[1].isDirectory);
        QCOMPARE(items[1].sizeBytes, 12);
        QCOMPARE(items[1].modifiedAt, modified);
        QCOMPARE(items[1].itemCount, std::nullopt);

        // A hit that stat says nothing about stays in the list, as a file without size or time.
        QCOMPARE(items[2].name, u"nostat.txt"_s);
        QVERIFY(!items[2].isDirectory);
        QCOMPARE(items[2].sizeBytes, std::nullopt);
        QCOMPARE(items[2].modifiedAt, std::nullopt);
        QVERIFY(items[0].id != items[1].id && !items[0].id.isNull());
    }

    // With 85 hits and at most 40 paths a command, stat runs for 40, 40 and 5. Together with find
    // that makes four commands.
    void statBatches() {
        ScriptADB adb(fakeShell);
        QStringList hits;
        // Two digits keep the order by name equal to the order of creation, so `hits` can serve as
        // the expected list. The blank in each name needs quoting to survive.
        for (int i = 0; i < 85; ++i)
            hits.append(u"/sdcard/f%1 x"_s.arg(i, 2, 10, QLatin1Char('0')));
        adb.writeFile(u"find-output"_s, hits.join(u'\n').toUtf8());
        const QList<FileItem> items = ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200);
        const QStringList commands = commandsRun(adb);
        QCOMPARE(commands.size(), 4);
        QCOMPARE(commands.mid(1), (QStringList{statCommand(hits.mid(0, 40)), statCommand(hits.mid(40, 40)),
                                               statCommand(hits.mid(80))}));
        QCOMPARE(itemPaths(items), hits);
        // A size on all items shows that the answers of the three batches were put together and
        // none replaced another.
        for (const FileItem& item : items)
            QCOMPARE(item.sizeBytes, 12);
    }

    // Each path has 8 + 3500 + 4 = 3512 bytes, so 40 of them come to about 140,000. The limit of
    // 40 paths alone would put them into one command; the limit of 64 KiB has to split them, at
    // roughly 18 a command.
    void longPathsSplitTheStatCommand() {
        ScriptADB adb(fakeShell);
        QStringList hits;
        for (int i = 0; i < 40; ++i)
            hits.append(u"/sdcard/%1/f%2"_s.arg(QString(3500, u'd')).arg(i, 2, 10, QLatin1Char('0')));
        adb.writeFile(u"find-output"_s, hits.join(u'\n').toUtf8());
        const QList<FileItem> items = ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200);
        QCOMPARE(itemPaths(items), hits);
        for (const FileItem& item : items)
            QCOMPARE(item.sizeBytes, 12);
        const QStringList stats = commandsRun(adb).mid(1);
        QVERIFY(stats.size() > 1);
        qsizetype statted = 0;
        for (const QString& command : stats) {
            // Measured in UTF-8 bytes, the form in which the command is sent, and not in QString
            // units.
            QVERIFY(command.toUtf8().size() <= 64 * 1024);
            // "/sdcard/" occurs once in each path, so counting it counts the paths. The sum must
            // be 40: none lost at a split and none asked for twice.
            statted += command.count(u"/sdcard/"_s);
        }
        QCOMPARE(statted, hits.size());
    }

    void cutAnswerFailsTheSearch_data() {
        QTest::addColumn<QString>("cut");
        QTest::newRow("find") << u"cut-find"_s;
        QTest::newRow("stat") << u"cut-stat"_s;
    }
    void cutAnswerFailsTheSearch() {
        QFETCH(QString, cut);
        ScriptADB adb(fakeShell);
        adb.writeFile(u"find-output"_s, "/sdcard/a.txt\n");
        // The file tells the fake to leave out the end marker for that command, though its exit
        // status is still 0.
        adb.touch(cut);
        const auto error = thrownError([] { ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200); });
        // A lost connection fails the search even when find had already answered in full, so an
        // incomplete result can't pass for a whole one.
        QVERIFY(error && ADBClient::isCutAnswer(*error));
    }

    // Here stat's command ends with status 1 but its answer is whole. Unlike a cut answer this
    // costs just the details, and the hits are still returned.
    void failedStatLeavesHitsWithoutDetails() {
        ScriptADB adb(fakeShell);
        adb.writeFile(u"stat-fails"_s, {});
        adb.writeFile(u"find-output"_s, "/sdcard/DCIM\n/sdcard/a.txt\n");
        const QList<FileItem> items = ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200);
        // Without details DCIM isn't known to be a folder, so it gets no place at the front. By
        // name "a.txt" precedes "DCIM", which also shows that case is ignored: by character code
        // 'D' would come before 'a'.
        QCOMPARE(itemPaths(items), (QStringList{u"/sdcard/a.txt"_s, u"/sdcard/DCIM"_s}));
        for (const FileItem& item : items) {
            QVERIFY(!item.isDirectory);
            QCOMPARE(item.sizeBytes, std::nullopt);
        }
    }

    void failedFind() {
        // This fake fails whatever it is asked, so the very first command, find, throws and its
        // trimmed standard error is the message.
        ScriptADB adb("echo 'error: device offline' >&2; exit 1\n");
        const auto error = thrownError([] { ADBClient::search(u"S"_s, u"/sdcard"_s, u"ab"_s, 200); });
        QCOMPARE(error, ADBError::executionFailed(u"error: device offline"_s));
    }

    void parseSearchMetadata_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path"); // empty: the line is skipped
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<qint64>("size");    // -1: none
        QTest::addColumn<qint64>("seconds"); // -1: none
        // The parser keeps the folder's 4096 as it stands; leaving it out is up to `search`.
        QTest::newRow("folder") << "/sdcard/DCIM|directory|4096|1700000000"
                                << "/sdcard/DCIM" << true << qint64(4096) << qint64(1700000000);
        QTest::newRow("bar in the name") << "/sdcard/a|b.txt|regular file|12|1700000000"
                                         << "/sdcard/a|b.txt" << false << qint64(12) << qint64(1700000000);
        // A record needs four fields. With three there is no telling which one is absent, so the
        // line is skipped.
        QTest::newRow("three fields") << "x|y|z"
                                      << "" << false << qint64(-1) << qint64(-1);
        QTest::newRow("type by any case") << "/sdcard/D/|Directory|1|2"
                                          << "/sdcard/D" << true << qint64(1) << qint64(2);
        // "12kB" must not be read as 12. A bad size or time is left out on its own, and the path
        // still gets its record.
        QTest::newRow("unreadable size and time") << "  /sdcard/a||12kB|soon  "
                                                  << "/sdcard/a" << false << qint64(-1) << qint64(-1);
        // 0 is a real size and differs from none. Of the time 1.5 the whole seconds are compared.
        QTest::newRow("fractional time") << "/sdcard/a|regular file|0|1.5"
                                         << "/sdcard/a" << false << qint64(0) << qint64(1);
        QTest::newRow("empty name") << "|regular file|1|2"
                                    << "" << false << qint64(-1) << qint64(-1);
    }
    void parseSearchMetadata() {
        QFETCH(QString, line);
        QFETCH(QString, path);
        QFETCH(bool, isDirectory);
        QFETCH(qint64, size);
        QFETCH(qint64, seconds);
        // The blank lines around the record must not yield entries, and the carriage return must
        // not stick to the last field, or the time would not parse.
        const auto details = ADBClient::parseSearchMetadata(u"\n"_s + line + u"\r\n\n"_s);
        if (path.isEmpty()) {
            // For a skipped line the other columns hold fillers, so there is nothing further to
            // compare.
            QCOMPARE(details.size(), 0);
            return;
        }
        // The key is the path without a trailing slash, the same form the hits have, so that the
        // two can be matched.
        QCOMPARE(details.keys(), QStringList{path});
        const ADBClient::SearchMetadata record = details.value(path);
        QCOMPARE(record.isDirectory, isDirectory);
        QCOMPARE(record.sizeBytes.value_or(-1), size);
        QCOMPARE(record.modifiedAt ? record.modifiedAt->toSecsSinceEpoch() : -1, seconds);
    }

    // "/sdcard/a" and "/sdcard/a/" come to the same key. One entry remains, and its being a folder
    // shows that it is the later line's.
    void laterStatLineReplacesEarlier() {
        const auto details =
            ADBClient::parseSearchMetadata(u"/sdcard/a|regular file|1|2\n/sdcard/a/|directory|3|4"_s);
        QCOMPARE(details.size(), 1);
        QVERIFY(details.value(u"/sdcard/a"_s).isDirectory);
    }
};

QTEST_GUILESS_MAIN(SearchTest)
#include "tst_search.moc"
