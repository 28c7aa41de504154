/*
 * Runs ADBClient's process calls and adb lookup against small shell scripts that a test writes
 * into a temporary folder, so no phone or real adb is needed. Tests of streams and exit codes
 * start their script directly through `run`; the others put a script at the fake adb's path and go
 * through `runADB` or `runShell`. Failures arrive as thrown errors, which `executionFailure` turns
 * into text that can be compared like a result. PATH, the resources folder, the current folder and
 * the query time-out belong to the whole process, so a test that changes one puts it back before
 * the next test starts.
 */
#include "ADB/ADBClient.h"
#include "support/FakeTools.h"
#include "support/ThrownError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Returns standard output and leaves errors to the caller. It skips the adb lookup, so these tests
// don't depend on which adb would be found.
QString run(const QString& executable, const QStringList& arguments = {}) {
    // A time-out turns a stalled pipe into a failure instead of a hung test.
    return ADBClient::runProcess(executable, arguments, QProcessEnvironment::systemEnvironment(), 30s);
}

// The message of the executionFailed that `call` throws, or a marker for anything else.
template <typename Call> QString executionFailure(Call call) {
    // Nothing thrown is reported as text too, so a call that wrongly succeeds shows up in the
    // comparison as "<no error>".
    const auto thrown = thrownError(call);
    if (!thrown)
        return u"<no error>"_s;
    // Both markers start with '<'. childThatCannotStart relies on that to tell them from a real
    // message.
    if (thrown->kind() != ADBError::Kind::executionFailed)
        return u"<other error: %1>"_s.arg(thrown->description());
    return thrown->message();
}

} // namespace

// Qt Test runs the private slots one after another; a slot named like another plus "_data"
// supplies the rows for it.
class RunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The script writes 3,000,000 bytes to standard error in the background and 5,000,000 to
    // standard output. A reader that took standard output to its end first would never get there:
    // the background writer would block on its full pipe, `wait` would not return, and the shell
    // would keep standard output open until the time-out.
    void drainsBothStreamsAtOnce() {
        QTemporaryDir dir;
        // More than a pipe holds on each stream, written at the same time.
        const QString child =
            writeScript(dir.filePath(u"child"_s), "head -c 3000000 /dev/zero | tr '\\000' e >&2 &\n"
                                                  "head -c 5000000 /dev/zero | tr '\\000' o\n"
                                                  "wait\n");
        const QString output = run(child);
        // The size shows that no byte was lost; the count of 'o' shows that no 'e' from standard
        // error got in between. `wait` ends with 0, so a busy standard error alone is no failure.
        QCOMPARE(output.size(), 5000000);
        QCOMPARE(output.count(u'o'), 5000000);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard error, trimmed")
            << QByteArray("printf '  failed here\\n' >&2; exit 1\n") << u"failed here"_s;
        // Three blanks, a line break and a tab trim to nothing, so the message falls back to the
        // exit status, here 3.
        QTest::newRow("blank standard error")
            << QByteArray("printf '   \\n\\t' >&2; exit 3\n") << u"adb exited with 3"_s;
        QTest::newRow("standard output never enters the message")
            << QByteArray("echo 'partial output'; exit 2\n") << u"adb exited with 2"_s;
        // Trimming works on the ends alone: "one\ntwo\n" loses its last break and keeps the one in
        // the middle.
        QTest::newRow("inner line breaks stay")
            << QByteArray("printf 'one\\ntwo\\n' >&2; exit 1\n") << u"one\ntwo"_s;
        // `$$` is the shell's own process id, so the child dies after it has written "half". That
        // output must not come back as a result.
        QTest::newRow("killed by a signal is no success")
            << QByteArray("echo 'half'; kill -9 $$\n") << u"adb was stopped by signal 9"_s;
    }
    void failures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString child = writeScript(dir.filePath(u"child"_s), script);
        QCOMPARE(executionFailure([&] { run(child); }), message);
    }

    // Octal 351 is byte 0xE9, which in UTF-8 opens a three-byte sequence. The '.' after it can't
    // continue one, so that single byte becomes U+FFFD and decoding goes on at ".txt".
    void invalidUtf8KeepsTheRestOfTheOutput() {
        QTemporaryDir dir;
        const QString child = writeScript(dir.filePath(u"child"_s), "printf 'caf\\351.txt\\nnext\\n'\n");
        // Output is compared after `displayText`, while the error message below has to hold U+FFFD
        // already.
        QCOMPARE(ADBClient::displayText(run(child)), u"caf\uFFFD.txt\nnext\n"_s);
        const QString failing =
            writeScript(dir.filePath(u"failing"_s), "printf 'no \\351 here' >&2; exit 1\n");
        QCOMPARE(executionFailure([&] { run(failing); }), u"no \uFFFD here"_s);
    }

    // The phone's shell is mksh; adb joins the words after "shell" with blanks.
    void shellAnswers_data() {
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        // Drops the three words in front of the command and hands the rest to mksh. `exec` makes
        // mksh's exit status that of the fake adb.
        const QByteArray runs = "shift 3\nexec mksh -c \"$*\"\n";
        const QString cut =
            u"The phone stopped answering before it had sent everything. Check its connection and try again."_s;
        QTest::newRow("whole answer") << runs << u"printf 'a\\nb\\n'"_s << u"a\nb\n"_s << QString();
        // The end marker has to be recognized right behind the "b" as well, and no line break may
        // be added to the answer.
        QTest::newRow("without a last line break") << runs << u"printf 'a\\nb'"_s << u"a\nb"_s << QString();
        QTest::newRow("empty answer") << runs << u"true"_s << QString() << QString();
        // This line has the marker's form but not the value for this call, so it is ordinary
        // output and must survive.
        QTest::newRow("a line like the marker is the command's own")
            << runs << u"echo PELLORA-END-00000000000000000000000000000000"_s
            << u"PELLORA-END-00000000000000000000000000000000\n"_s << QString();
        // Once the command fails, "half" is dropped and standard error becomes the message.
        QTest::newRow("the command's status decides")
            << runs << u"echo half; echo 'ls: nope: No such file or directory' >&2; exit 1"_s << QString()
            << u"ls: nope: No such file or directory"_s;
        // The script ends with status 0, so the exit status can't reveal the cut. The missing end
        // marker does.
        QTest::newRow("cut answer") << QByteArray("printf 'drwx 1 a b 1 2024-01-05 13:45 DCIM\\n'\n")
                                    << u"ls -la '/sdcard/'"_s << QString() << cut;
        QTest::newRow("cut answer ending in a marker of another command")
            << QByteArray("printf 'a\\nPELLORA-END-0123456789abcdef0123456789abcdef\\n'\n") << u"true"_s
            << QString() << cut;
        // Compare "empty answer" above: there too no text arrives, but the end is confirmed, so it
        // counts as success.
        QTest::newRow("nothing at all") << QByteArray("exit 0\n") << u"true"_s << QString() << cut;
    }
    void shellAnswers() {
        QFETCH(QByteArray, phone);
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, error);
        TableADB fake;
        writeScript(fake.path(), phone);
        QString answer;
        // `answer` is assigned only if `runShell` returns. After a throw it is still empty, which
        // is what the failing rows expect as output.
        const QString failure = executionFailure([&] { answer = ADBClient::runShell(u"S"_s, {command}); });
        QCOMPARE(failure, error.isEmpty() ? u"<no error>"_s : error);
        QCOMPARE(answer, output);
    }

    void childThatCannotStart_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("not executable") << true;
        QTest::newRow("missing") << false;
    }
    void childThatCannotStart() {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString child = dir.filePath(u"child"_s);
        if (exists)
            writeScript(child, "exit 0\n", false);
        const QString message = executionFailure([&] { run(child); });
        QVERIFY(!message.isEmpty());
        // The wording of the start failure is left open; a leading '<' would mean that nothing, or
        // another kind of error, was thrown.
        QVERIFY2(!message.startsWith(u'<'), qPrintable(message));
    }

    void hungADBIsKilledAfterTheQueryTimeout() {
        TableADB fake;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(u"pid"_s);
        // `exec` lets sleep take over the shell's process id, so the id in the file is that of the
        // process which must be killed.
        writeScript(fake.path(), "echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n");
        const auto saved = ADBClient::queryTimeout();
        ADBClient::setQueryTimeout(300ms);
        QElapsedTimer clock;
        clock.start();
        const QString message = executionFailure([] { ADBClient::runADB({u"devices"_s}); });
        // Put back before the first check, because a failing QCOMPARE leaves the function at once
        // and later tests would run with 300 ms.
        ADBClient::setQueryTimeout(saved);

        QCOMPARE(message, u"adb did not respond within 0.3 seconds."_s);
        // Ten seconds is generous for a slow machine yet well below the 30 of the sleep, so
        // passing means the child was not waited out.
        QVERIFY(clock.elapsed() < 10'000);
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const pid_t child = pid.readAll().trimmed().toInt();
        // Unreadable text converts to 0, and `kill(0, 0)` would address the test's own process
        // group instead of the child.
        QVERIFY(child > 0);
        // Signal 0 delivers nothing and just asks whether the process exists. A child killed but
        // not yet waited for would still give 0.
        QCOMPARE(::kill(child, 0), -1); // gone, and reaped
    }

    void bundledADBComesFirst() {
        TableADB fake;
        const ScopedEnvironmentVariable path("PATH", QByteArray("/usr/bin:/bin"));
        QCOMPARE(ADBClient::bundledADBPath(), std::optional(fake.path()));
        QCOMPARE(ADBClient::resolveADBPath(), std::optional(fake.path()));
        // The folder of the bundled adb leads, then come the two fixed folders, then the inherited
        // PATH unchanged.
        QCOMPARE(ADBClient::augmentedEnvironment().value(u"PATH"_s),
                 QFileInfo(fake.path()).path() + u":/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"_s);
    }

    void environmentIsCompleteWithoutInheritedPath() {
        if (sourceTreeHasADB())
            QSKIP("the source tree holds an adb");
        QTemporaryDir empty;
        const ScopedResourcesFolder resources(empty.path());
        const ScopedEnvironmentVariable path("PATH", std::nullopt);
        // A variable unrelated to adb shows that the rest of the environment is passed on.
        const ScopedEnvironmentVariable marker("PELLORA_TEST_MARKER", QByteArray("kept"));
        const QProcessEnvironment environment = ADBClient::augmentedEnvironment();
        QCOMPARE(environment.value(u"PATH"_s), u"/opt/homebrew/bin:/usr/local/bin:"_s);
        QCOMPARE(environment.value(u"PELLORA_TEST_MARKER"_s), u"kept"_s);
    }

    void nonExecutableBundledADBIsSkipped() {
        if (sourceTreeHasADB())
            QSKIP("the source tree holds an adb");
        QTemporaryDir resourcesDir;
        // The final `false` leaves out the execute permission: the file is in the right place but
        // can't be run.
        writeScript(resourcesDir.filePath(u"platform-tools/adb"_s), "exit 0\n", false);
        const ScopedResourcesFolder resources(resourcesDir.path());
        QCOMPARE(ADBClient::bundledADBPath(), std::nullopt);
    }

    // Only absolute PATH folders count: an empty or relative entry would run whatever adb lies in
    // the current folder.
    void adbOnPathIsFound_data() {
        // The temporary folder doesn't exist yet when the rows are made, so $BIN and $NOEXEC stand
        // in for its subfolders until `place` fills them in. An empty `found` means that no adb
        // may be found.
        QTest::addColumn<bool>("pathSet");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found");
        QTest::newRow("an absolute folder") << true << u"$BIN"_s << u"$BIN/adb"_s;
        QTest::newRow("not executable there") << true << u"$NOEXEC:$BIN"_s << u"$BIN/adb"_s;
        QTest::newRow("unset") << false << QString() << QString();
        QTest::newRow("empty") << true << QString() << QString();
        // The part after the colon is empty, which a shell would read as the current folder. An
        // executable adb lies there, so finding one would fail this row.
        QTest::newRow("ending in a colon") << true << u"$NOEXEC:"_s << QString();
        QTest::newRow("starting with a colon") << true << u":$BIN"_s << u"$BIN/adb"_s;
        QTest::newRow("an empty entry inside") << true << u"$NOEXEC::$BIN"_s << u"$BIN/adb"_s;
        // Here and in the next row the entry before $BIN leads to a runnable adb, here/adb or
        // here/tools/adb. Taking it would give a path other than $BIN/adb.
        QTest::newRow("dot") << true << u".:$BIN"_s << u"$BIN/adb"_s;
        QTest::newRow("a relative folder") << true << u"tools:$BIN"_s << u"$BIN/adb"_s;
    }
    void adbOnPathIsFound() {
        QFETCH(bool, pathSet);
        QFETCH(QString, path);
        QFETCH(QString, found);
        QTemporaryDir root;
        const auto place = [&](QString text) {
            return text.replace(u"$BIN"_s, root.filePath(u"bin"_s))
                .replace(u"$NOEXEC"_s, root.filePath(u"noexec"_s));
        };
        writeScript(root.filePath(u"bin/adb"_s), "exit 0\n");
        writeScript(root.filePath(u"noexec/adb"_s), "exit 0\n", false);
        writeScript(root.filePath(u"here/adb"_s), "exit 0\n");
        writeScript(root.filePath(u"here/tools/adb"_s), "exit 0\n");
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.filePath(u"here"_s)));
        // Runs on failed checks too, and before `root` is destroyed, so the process has left the
        // temporary folder by the time it is deleted.
        const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
        const ScopedResourcesFolder resources(root.path()); // holds no platform-tools/adb
        // An unset PATH and an empty one are different cases: nullopt removes the variable, an
        // empty string sets it to nothing.
        const ScopedEnvironmentVariable variable(
            "PATH", pathSet ? std::optional(QFile::encodeName(place(path))) : std::nullopt);
        QCOMPARE(ADBClient::resolveADBPath(), found.isEmpty() ? std::nullopt : std::optional(place(found)));
    }

    void argumentsArriveAsAList() {
        TableADB fake;
        writeScript(fake.path(), "printf '%s\\n' \"$@\"\n");
        // Each argument would change if a shell read the list on the way: the double blanks would
        // collapse, `$(echo no)` would become "no" and `*` would turn into file names.
        const QStringList arguments{
            u"shell"_s,           u"ls"_s,         u"-la"_s, uR"('/sdcard/Bob'\''s "best" files/')"_s,
            u"  two  blanks  "_s, u"$(echo no)"_s, u"*"_s};
        QCOMPARE(ADBClient::runADB(arguments), arguments.join(u'\n') + u'\n');
    }
};

// Supplies a `main` with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RunnerTest)
#include "tst_runner.moc"
