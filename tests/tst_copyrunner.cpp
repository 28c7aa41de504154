// The copy runner against fake adb scripts: progress from the terminal, from standard error and
// from the size of the local destination; the messages of failed copies.
#include "ADB/ADBClient.h"
#include "support/ProgressRecorder.h"
#include "support/ScriptADB.h"
#include "support/ThrownError.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The fake writes each step in turn, pausing so that each arrives as a chunk of its own; adb
// shows progress only on a terminal of a known type, and so does the fake.
constexpr char stepsToTerminal[] = R"(
if [ -t 1 ] && [ -n "$TERM" ] && [ "$TERM" != dumb ]; then
  for step in "$here"/step*; do cat "$step"; sleep 0.1; done
fi
)";
constexpr char stepsToStandardError[] = R"(
for step in "$here"/step*; do cat "$step" >&2; sleep 0.1; done
)";

// Names the files step00, step01 and so on. The scripts go through them in the sorted order of the
// shell's pattern, so the zero keeps step02 ahead of step10; with more than 100 steps the order
// would break.
void writeSteps(const ScriptADB& adb, const QByteArrayList& steps) {
    for (qsizetype i = 0; i < steps.size(); ++i)
        adb.writeFile(QStringLiteral("step%1").arg(i, 2, 10, QLatin1Char('0')), steps[i]);
}

} // namespace

// The tests that copy call push() and pull() directly; both return or throw only when adb itself
// is done, so files, reports and errors can be checked right after. ScriptADB puts the fake adb in
// place and stays alive for the whole test. A case that expects failure goes through
// thrownError(), which turns the exception into a value.
class CopyRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The script writes down what it finds on its streams. Its last cat ends only at the end of
    // standard input, so a push() that left input open would hang here instead of failing a
    // comparison.
    void childStreams() {
        ScriptADB adb(R"(
[ -t 1 ] && echo yes > "$here/stdout-is-terminal"
[ -t 2 ] && echo yes > "$here/stderr-is-terminal"
stty size <&1 > "$here/size"
printf '%s' "$TERM" > "$here/term"
cat > "$here/stdin"
)");
        // Set before push() so that the child would inherit "dumb" if the runner passed the
        // parent's value on; the check for "xterm" below shows that it does not.
        qputenv("TERM", "dumb");
        ADBClient::push(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("/sdcard/a"), 0, {}, false);
        qunsetenv("TERM");
        QCOMPARE(adb.readFile(QStringLiteral("stdout-is-terminal")), QByteArray("yes\n"));
        QVERIFY(!QFile::exists(adb.filePath(QStringLiteral("stderr-is-terminal"))));
        QCOMPARE(adb.readFile(QStringLiteral("term")), QByteArray("xterm"));
        QCOMPARE(adb.readFile(QStringLiteral("stdin")), QByteArray());
        // stty prints rows and then columns. The width has to be at least 1000, which leaves room
        // for a progress line with a long path.
        const QList<QByteArray> size = adb.readFile(QStringLiteral("size")).trimmed().split(' ');
        QCOMPARE(size.size(), 2);
        QVERIFY2(size[1].toInt() >= 1000, size[1].constData());
    }

    // A report reads fraction, bytes, expected bytes: 45% of 2000 becomes "0.450 900/2000".
    void percentages_data() {
        QTest::addColumn<bool>("toStandardError");
        QTest::addColumn<QByteArrayList>("steps");
        QTest::addColumn<qint64>("expectedBytes");
        QTest::addColumn<QStringList>("reports");

        // The second 45% adds no report because the fraction has not risen. At 100% the bytes
        // reach 2000 but the fraction is held at 0.99.
        QTest::newRow("rising, the end capped")
            << false
            << QByteArrayList{"\r[ 10%] /sdcard/a.jpg\x1b[K", "\r[ 45%] /sdcard/a.jpg\x1b[K",
                              "\r[ 45%] /sdcard/a.jpg\x1b[K", "\r[100%] /sdcard/a.jpg\x1b[K"}
            << qint64(2000) << QStringList{u"0.100 200/2000"_s, u"0.450 900/2000"_s, u"0.990 2000/2000"_s};
        QTest::newRow("out of range")
            << false << QByteArrayList{"\r[250%] /sdcard/a.jpg\x1b[K"} << qint64(2000) << QStringList{};
        // The parser takes the last percentage, 7, but the runner reports only a rising fraction,
        // so the list ends at 12% of 2000, which is 240.
        QTest::newRow("a lower percentage later")
            << false << QByteArrayList{"12 %\n", "7 %\n"} << qint64(2000) << QStringList{u"0.120 240/2000"_s};
        QTest::newRow("folder: overall before per file")
            << false
            << QByteArrayList{"\rpull: building file list...\x1b[K", "\r[ 25%] /sdcard/F/f3.bin: 0%\x1b[K",
                              "\r[ 50%] /sdcard/F/f4.bin: 99%\x1b[K"}
            << qint64(1000) << QStringList{u"0.250 250/1000"_s, u"0.500 500/1000"_s};
        QTest::newRow("no expected bytes") << false << QByteArrayList{"\r[ 45%] /sdcard/a.jpg\x1b[K"}
                                           << qint64(0) << QStringList{u"0.450 0/0"_s};
        // The first chunk has no percent sign, so nothing is reported until the second completes
        // 33; the digits are kept between chunks.
        QTest::newRow("a percentage cut between chunks")
            << false << QByteArrayList{"\r[ 3", "3%] /sdcard/a.jpg\x1b[K"} << qint64(100)
            << QStringList{u"0.330 33/100"_s};
        QTest::newRow("a character cut between chunks")
            << false << QByteArrayList{"\r[ 10%] /sdcard/\xc3", "\xa9.jpg\x1b[K"} << qint64(100)
            << QStringList{u"0.100 10/100"_s};
        // The bad byte arrives in the same chunk as 10%, so not even that is reported, and the
        // valid 20% afterwards is dropped too.
        QTest::newRow("not UTF-8") << false << QByteArrayList{"\r[ 10%] /sdcard/\xff.jpg\x1b[K", "\r[ 20%] a"}
                                   << qint64(100) << QStringList{};
        QTest::newRow("on standard error") << true << QByteArrayList{"[ 30%] a\n", "[ 60%] a\n"} << qint64(10)
                                           << QStringList{u"0.300 3/10"_s, u"0.600 6/10"_s};
    }
    void percentages() {
        QFETCH(bool, toStandardError);
        QFETCH(QByteArrayList, steps);
        QFETCH(qint64, expectedBytes);
        QFETCH(QStringList, reports);
        ScriptADB adb(toStandardError ? stepsToStandardError : stepsToTerminal);
        writeSteps(adb, steps);
        ProgressRecorder recorder;
        ADBClient::push(QStringLiteral("S"), adb.filePath(QStringLiteral("a.jpg")),
                        QStringLiteral("/sdcard/a.jpg"), expectedBytes, recorder.callback(), false);
        QCOMPARE(recorder.finish(), reports);
    }

    // Each write is followed by a pause of 0.4 s, long enough for a look at the size in between.
    // In the first row 500 bytes give one report, adding 0 bytes gives none, and 100 more give
    // 600. Shortening the pauses could merge two sizes into one report.
    void sizePolling_data() {
        QTest::addColumn<bool>("isPush");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<qint64>("expectedBytes");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("reports");

        // Pull: $5 is the local destination; push: $4 is the local source.
        QTest::newRow("growing file") << false << "a.bin" << qint64(1000)
                                      << QByteArray("head -c 500 /dev/zero > \"$5\"; sleep 0.4\n"
                                                    "head -c 0 /dev/zero >> \"$5\"; sleep 0.4\n"
                                                    "head -c 100 /dev/zero >> \"$5\"; sleep 0.4\n")
                                      << QStringList{u"0.500 500/1000"_s, u"0.600 600/1000"_s};
        // 1500 of 1000 bytes is held at 0.99 while the byte count stays true. Nothing later can
        // rise above that, so neither the printed 99% nor the growth to 1600 is reported.
        QTest::newRow("larger than expected") << false << "a.bin" << qint64(1000)
                                              << QByteArray("head -c 1500 /dev/zero > \"$5\"; sleep 0.4\n"
                                                            "printf '\\r[ 99%%] a\\033[K'; sleep 0.2\n"
                                                            "head -c 100 /dev/zero >> \"$5\"; sleep 0.4\n")
                                              << QStringList{u"0.990 1500/1000"_s};
        QTest::newRow("no expected bytes: no polling")
            << false << "a.bin" << qint64(0) << QByteArray("head -c 500 /dev/zero > \"$5\"; sleep 0.4\n")
            << QStringList{};
        // 300 bytes, then a hidden file of 400 that is not counted, then 200 more: the sum goes
        // from 300 straight to 500.
        QTest::newRow("a folder, hidden files left out")
            << false << "x/F" << qint64(1000)
            << QByteArray("mkdir \"$5\"; head -c 300 /dev/zero > \"$5/one\"; sleep 0.4\n"
                          "head -c 400 /dev/zero > \"$5/.partial\"; sleep 0.4\n"
                          "head -c 200 /dev/zero > \"$5/two\"; sleep 0.4\n")
            << QStringList{u"0.300 300/1000"_s, u"0.500 500/1000"_s};
        // The older copy under the final name is not the copy being made.
        QTest::newRow("over an older copy") << false << "x/other" << qint64(1000)
                                            << QByteArray("head -c 100 /dev/zero > \"$5\"; sleep 0.4\n"
                                                          "head -c 300 /dev/zero >> \"$5\"; sleep 0.4\n")
                                            << QStringList{u"0.100 100/1000"_s, u"0.400 400/1000"_s};
        QTest::newRow("push: no polling")
            << true << "a.bin" << qint64(1000) << QByteArray("head -c 500 /dev/zero > \"$4\"; sleep 0.4\n")
            << QStringList{};
        // The size gives 500; the printed 45% is lower and dropped; 70% gives 700. Then the file
        // grows to 600, again lower and dropped, and at last to 800, which is reported.
        QTest::newRow("both sources share one rising order")
            << false << "a.bin" << qint64(1000)
            << QByteArray("head -c 500 /dev/zero > \"$5\"; sleep 0.4\n"
                          "printf '\\r[ 45%%] a\\033[K'; sleep 0.2\n"
                          "printf '\\r[ 70%%] a\\033[K'; sleep 0.2\n"
                          "head -c 100 /dev/zero >> \"$5\"; sleep 0.4\n"
                          "head -c 200 /dev/zero >> \"$5\"; sleep 0.4\n")
            << QStringList{u"0.500 500/1000"_s, u"0.700 700/1000"_s, u"0.800 800/1000"_s};
    }
    void sizePolling() {
        QFETCH(bool, isPush);
        QFETCH(QString, localPath);
        QFETCH(qint64, expectedBytes);
        QFETCH(QByteArray, script);
        QFETCH(QStringList, reports);
        ScriptADB adb(script);
        // Files already in a destination folder are not part of the copy.
        QVERIFY(QDir(adb.folder()).mkpath(QStringLiteral("x")));
        // These 900 bytes are there before the pull. In the row that pulls onto this file they
        // would, if counted, give 0.900 at once and hide the smaller reports expected from the
        // copy itself.
        adb.writeFile(QStringLiteral("x/other"), QByteArray(900, 'o'));
        const QString local = adb.filePath(localPath);
        ProgressRecorder recorder;
        if (isPush)
            ADBClient::push(QStringLiteral("S"), local, QStringLiteral("/sdcard/F"), expectedBytes,
                            recorder.callback(), false);
        else
            ADBClient::pull(QStringLiteral("S"), QStringLiteral("/sdcard/F"), local, expectedBytes,
                            recorder.callback());
        QCOMPARE(recorder.finish(), reports);
    }

    // Where a message comes from, in order: standard error, then the "adb: error:" lines of the
    // terminal, then the exit code or signal. Blank text counts as nothing said, and the source
    // chosen is trimmed.
    void failures_data() {
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QString>("message");

        QTest::newRow("standard error wins")
            << QByteArray("adb: error: other\n") << QByteArray("  failed here \n") << QByteArray("exit 1")
            << "failed here";
        QTest::newRow("standard error kept whole")
            << QByteArray() << QByteArray("[ 10%] a\nfailed\n") << QByteArray("exit 1") << "[ 10%] a\nfailed";
        QTest::newRow("error line on the terminal")
            << QByteArray(
                   "\r[ 10%] /sdcard/x.bin\x1b[K\radb: error: failed to copy 'x.bin' to '/sdcard/P/x.bin': "
                   "remote couldn't create file: Permission denied\n")
            << QByteArray() << QByteArray("exit 1")
            << "adb: error: failed to copy 'x.bin' to '/sdcard/P/x.bin': remote couldn't create file: "
               "Permission denied";
        QTest::newRow("two error lines, progress dumped after")
            << QByteArray("\radb: error: one\x1b[K\n\radb: error: two\n[ 50%] /sdcard/F\n")
            << QByteArray(" \n") << QByteArray("exit 1") << "adb: error: one\nadb: error: two";
        QTest::newRow("error line without a line break")
            << QByteArray("adb: error: last") << QByteArray() << QByteArray("exit 1") << "adb: error: last";
        // The two notices about the server are no error, so the text on standard error counts as
        // empty and the terminal line is used.
        QTest::newRow("an adb that started its server")
            << QByteArray("adb: error: failed to get feature set: device 'S' not found\n")
            << QByteArray("* daemon not running; starting now at tcp:5037\n* daemon started successfully\n")
            << QByteArray("exit 1") << "adb: error: failed to get feature set: device 'S' not found";
        QTest::newRow("an adb that started its server, then failed")
            << QByteArray()
            << QByteArray("* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
                          "error: device offline\n")
            << QByteArray("exit 1") << "error: device offline";
        // Only the notices of a normal start are removed. "* failed to start daemon" begins with a
        // star as well but is part of the reason, so it stays.
        QTest::newRow("a server that did not start")
            << QByteArray()
            << QByteArray("* daemon not running; starting now at tcp:5037\n"
                          "could not read ok from ADB Server\n* failed to start daemon\n")
            << QByteArray("exit 1") << "could not read ok from ADB Server\n* failed to start daemon";
        QTest::newRow("nothing said") << QByteArray("/sdcard/x: 1 file pulled\n") << QByteArray("  \n")
                                      << QByteArray("exit 3") << "adb exited with 3";
        // $$ is the script's own shell, so the child dies by signal 9 and leaves no exit code to
        // name.
        QTest::newRow("killed") << QByteArray() << QByteArray() << QByteArray("kill -KILL $$")
                                << "adb was stopped by signal 9";
        QTest::newRow("killed after saying why")
            << QByteArray() << QByteArray("dying\n") << QByteArray("kill -TERM $$") << "dying";
        // The exit code decides: with 0 the error line is ignored. The script must create $5, as a
        // pull without a file fails even when adb reports success.
        QTest::newRow("success despite an error line")
            << QByteArray("adb: error: not really\n") << QByteArray() << QByteArray(": > \"$5\"; exit 0")
            << QString();
    }
    void failures() {
        QFETCH(QByteArray, standardOutput);
        QFETCH(QByteArray, standardError);
        QFETCH(QByteArray, ending);
        QFETCH(QString, message);
        // The texts come from files, so quotes, carriage returns and escape codes need no shell
        // quoting. They are printed before the ending runs, which matters for the rows that kill
        // the shell.
        ScriptADB adb("cat \"$here/out\"; cat \"$here/err\" >&2\n" + ending + "\n");
        adb.writeFile(QStringLiteral("out"), standardOutput);
        adb.writeFile(QStringLiteral("err"), standardError);
        const auto error = thrownError([&] {
            ADBClient::pull(QStringLiteral("S"), QStringLiteral("/sdcard/x.bin"),
                            adb.filePath(QStringLiteral("x.bin")), 0);
        });
        if (message.isEmpty())
            QCOMPARE(error, std::nullopt);
        else
            QCOMPARE(error, ADBError::executionFailed(message));
    }

    // A pull onto an older copy: the older copy is replaced only by a copy adb completed.
    void pullOverAnOlderCopy_data() {
        QTest::addColumn<QByteArray>("script"); // $5: where adb is told to write
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message"); // %L: the final path; empty: success

        QTest::newRow("completed") << QByteArray("printf new > \"$5\"") << QByteArray("new") << QString();
        // adb names the path it was told to write, $5, which is not the final one. The message has
        // to show the final path, so the runner puts it in place of the other.
        QTest::newRow("failed after a partial write")
            << QByteArray(
                   "printf ne > \"$5\"; echo \"adb: error: cannot write '$5': No space left on device\"; "
                   "exit 1")
            << QByteArray("old") << "adb: error: cannot write '%L': No space left on device";
        // A killed adb cannot clean up, so removing the partial file falls to the runner.
        QTest::newRow("killed after a partial write") << QByteArray("printf ne > \"$5\"; kill -KILL $$")
                                                      << QByteArray("old") << "adb was stopped by signal 9";
        // Exit code 0 alone is not enough: with no file at $5 the move fails, the system's error
        // text ends the message and the old copy stays.
        QTest::newRow("success without a copy")
            << QByteArray("exit 0") << QByteArray("old")
            << "Could not move the copy onto \u201cx.bin\u201d: No such file or directory";
    }
    void pullOverAnOlderCopy() {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        ScriptADB adb(script);
        const QString target = adb.filePath(QStringLiteral("x.bin"));
        adb.writeFile(QStringLiteral("x.bin"), "old");
        const auto error = thrownError(
            [&] { ADBClient::pull(QStringLiteral("S"), QStringLiteral("/sdcard/x.bin"), target, 3); });
        if (message.isEmpty())
            QCOMPARE(error, std::nullopt);
        else
            QCOMPARE(error, ADBError::executionFailed(message.replace(u"%L"_s, target)));
        QCOMPARE(adb.readFile(QStringLiteral("x.bin")), result);
        QCOMPARE(QDir(adb.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"x.bin"_s});
    }

    // Copies that cannot land where they are meant to fail before adb runs.
    void refusedBeforeADBRuns_data() {
        QTest::addColumn<bool>("isPull");
        QTest::addColumn<QString>("local"); // below the scratch folder, or absolute
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("message");
        QTest::newRow("a file onto a folder")
            << true << "isdir.txt" << false << "Cannot replace the folder \u201cisdir.txt\u201d with a file.";
        QTest::newRow("a folder onto a file")
            << true << "DCIM" << true << "Cannot replace the file \u201cDCIM\u201d with a folder.";
        const QString special =
            u"Cannot copy \u201c%1\u201d: it is a pipe, socket or device, not a file or folder."_s;
        QTest::newRow("a pipe") << false << "fifo" << false << special.arg(u"fifo"_s);
        QTest::newRow("a socket") << false << "socket" << false << special.arg(u"socket"_s);
        QTest::newRow("a device") << false << "/dev/null" << false << special.arg(u"null"_s);
    }
    void refusedBeforeADBRuns() {
        QFETCH(bool, isPull);
        QFETCH(QString, local);
        QFETCH(bool, isFolder);
        QFETCH(QString, message);
        ScriptADB adb(ScriptADB::connectedPhone());
        QVERIFY(QDir(adb.folder()).mkpath(u"isdir.txt"_s));
        adb.writeFile(u"DCIM"_s, "a file");
        // Opening a pipe for reading with no writer blocks, so a push that reached it could wait
        // without end. The row expects a refusal instead.
        QCOMPARE(::mkfifo(QFile::encodeName(adb.filePath(u"fifo"_s)).constData(), 0600), 0);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(adb.filePath(u"socket"_s));
        // sun_path has a fixed size. The path must be shorter than it, so that a zero from the
        // initialised struct still ends the string after memcpy.
        QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // bind() alone makes the socket's entry in the folder; no one has to listen or connect.
        // The entry remains after close(), so the two listings can match.
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const auto before =
            QDir(adb.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const QString path = local.startsWith(u'/') ? local : adb.filePath(local);
        const auto error = thrownError([&] {
            if (isPull)
                ADBClient::pull(u"R58M123"_s, u"/sdcard/"_s + local, path, 0, {},
                                isFolder ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file);
            else
                ADBClient::push(u"R58M123"_s, path, u"/sdcard/x"_s, 0);
        });
        ::close(listener);
        QCOMPARE(error, ADBError::executionFailed(message));
        // The fake logs its calls, so an empty list shows that adb was not even asked about the
        // phone.
        QCOMPARE(adb.calls(), QStringList());
        QCOMPARE(QDir(adb.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
    }

    void childThatCannotStart() {
        QTemporaryDir dir;
        const QString adb = dir.filePath(QStringLiteral("platform-tools/adb"));
        writeScript(adb, "exit 0\n");
        QFile file(adb);
        // Truncating keeps the permissions writeScript() gave the file, so it is still found as
        // adb; only the interpreter on its new first line does not exist. Starting it then fails
        // with "No such file or directory", although the file itself is there.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/nonexistent/interpreter\n");
        file.close();
        ScopedResourcesFolder resources(dir.path());
        const auto error = thrownError(
            [] { ADBClient::push(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("/sdcard/"), 0); });
        QCOMPARE(error, ADBError::executionFailed(QStringLiteral("No such file or directory")));
    }

    void noADB() {
        if (sourceTreeHasADB())
            QSKIP("the source tree holds an adb");
        // Takes the usual PATH out of the search for this scope only. The check that follows has
        // to come after it, since an adb on PATH would otherwise lead to a skip.
        ScopedEnvironmentVariable path("PATH", "/nonexistent");
        if (ADBClient::resolveADBPath())
            QSKIP("an adb is installed in a well-known place");
        const auto error = thrownError(
            [] { ADBClient::push(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("/sdcard/"), 0); });
        QCOMPARE(error, ADBError::adbNotFound());
    }

    void completesWithoutProgress_data() {
        QTest::addColumn<QByteArray>("script");
        // The end may come before the first look at the child.
        QTest::newRow("at once") << QByteArray(": > \"$5\"\n");
        // 3,000,000 bytes go to standard output and 300,000 to standard error. The child blocks
        // once a full stream is not read, so both have to be drained while it runs or the pull
        // would never end.
        QTest::newRow("more than a pipe holds") << QByteArray(
            "head -c 3000000 /dev/zero | tr '\\0' x\nhead -c 300000 /dev/zero | tr '\\0' y >&2\n"
            ": > \"$5\"\n");
    }
    void completesWithoutProgress() {
        QFETCH(QByteArray, script);
        ScriptADB adb(script);
        ProgressRecorder recorder;
        ADBClient::pull(QStringLiteral("S"), QStringLiteral("/sdcard/a"), adb.filePath(QStringLiteral("a")),
                        100, recorder.callback());
        QCOMPARE(recorder.finish(), QStringList());
    }

    // adb may start a server that keeps its streams a moment: the copy ends with adb itself.
    void processLeftBehindHoldsTheStreams() {
        ScriptADB adb("sleep 5 &\necho $! > \"$here/pid\"\n");
        ADBClient::push(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("/sdcard/a"), 0, {}, false);
        const pid_t sleeper = adb.readFile(QStringLiteral("pid")).trimmed().toInt();
        // toInt() gives 0 for an unreadable number, and kill() with 0 would signal the test's own
        // process group.
        QVERIFY(sleeper > 0);
        // A result of 0 shows the sleeper was still there, so push() did not wait for the streams
        // to close. It also ends the sleeper.
        QCOMPARE(::kill(sleeper, SIGTERM), 0);
    }

    // For a folder the destination is its parent with a slash at the end; adb then makes the
    // folder there under its source name.
    void adbDestination_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << "/home/u/DCIM/a.jpg" << false << "/home/u/DCIM/a.jpg";
        QTest::newRow("folder") << "/home/u/DCIM" << true << "/home/u/";
        QTest::newRow("folder with trailing slash") << "/sdcard/Photos/" << true << "/sdcard/";
        QTest::newRow("folder below the root") << "/DCIM" << true << "/";
        QTest::newRow("relative folder") << "DCIM" << true << "./";
    }
    void adbDestination() {
        QFETCH(QString, path);
        QFETCH(bool, isDirectory);
        QFETCH(QString, expected);
        QCOMPARE(ADBClient::adbDestination(path, isDirectory), expected);
    }

    void allocatedByteCount() {
        QTemporaryDir dir;
        QCOMPARE(ADBClient::allocatedByteCount(dir.filePath(QStringLiteral("missing"))), 0);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("F/sub")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("F/.hidden")));
        // QVERIFY inside a lambda leaves just the lambda. The test goes on, already marked as
        // failed.
        const auto write = [&](const QString& name, int size) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        };
        // With 10, 20, 40 and 80 each sum tells which files were counted: 30 is F/a and F/sub/b,
        // while 70 would mean that the hidden F/.c was added.
        write(QStringLiteral("F/a"), 10);
        write(QStringLiteral("F/sub/b"), 20);
        write(QStringLiteral("F/.c"), 40);
        write(QStringLiteral("F/.hidden/d"), 80);
        // Followed, the link would count F/a twice and give 40.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("F/a")), dir.filePath(QStringLiteral("F/link"))));
        QCOMPARE(ADBClient::allocatedByteCount(dir.filePath(QStringLiteral("F/sub/b"))), 20);
        QCOMPARE(ADBClient::allocatedByteCount(dir.filePath(QStringLiteral("F"))), 30);
    }
};

QTEST_GUILESS_MAIN(CopyRunnerTest)
#include "tst_copyrunner.moc"
