// One copy of the queue: progress reports become the item's status and the shared speed and
// remaining labels; the end of the copy sets the final status and labels. A fake adb prints
// adb's terminal progress at moments the test chooses.
#include "Core/ByteCount.h"
#include "State/AppState.h"
#include "support/ScriptADB.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Prints "[ 25%]" then waits for "go", prints "[ 60%]", waits for "end", then writes the file
// (or the folder, for /sdcard/DCIM).
const QByteArray steppedCopy =
    "  *' pull '*|*' push '*)\n"
    "    printf '\\r[ 25%%] %s\\033[K' \"$4\"\n"
    "    i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
    "    printf '\\r[ 60%%] %s\\033[K' \"$4\"\n"
    "    i=0; while [ ! -e \"$here/end\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
    "    case \"$3 $4\" in 'pull /sdcard/DCIM') mkdir \"$5\" ;; pull*) head -c 1000 /dev/zero > \"$5\" ;; "
    "esac ;;";

// Reads the first item, so the queue must already hold one: call it only after a transfer was
// requested. It takes the status anew on each call, which lets QTRY_COMPARE poll it.
QueueItemStatus onlyStatus(const AppState& state) {
    return state.queue().first().status;
}

} // namespace

// Each test keeps the task returned by transferAndroidToMac() unfinished while it looks at the
// state in mid-copy. QTRY_COMPARE runs the event loop, so reports from the child can arrive, and
// files made with touch() release the script's loops. QCoro::waitFor comes last, since it returns
// only when the copies are over.
class CopyExecutionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsMoveTheItemAndTheLabels() {
        ScriptADB adb(ScriptADB::connectedPhone(steppedCopy));
        QTemporaryDir local;
        auto state = AppState::designPreview();
        // The serial set here is what the adb command carries after -s; the script sees it as $2,
        // the verb as $3, the source as $4 and the destination as $5.
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        state->setMacPath(local.path());
        const FileItem file{QUuid::createUuid(),
                            QStringLiteral("a.bin"),
                            QStringLiteral("/sdcard/a.bin"),
                            false,
                            1000,
                            std::nullopt,
                            std::nullopt};
        state->setAndroidItems({file});
        state->selectItem(file, BrowserSide::android);
        // Waiting for the task here would hold the test until the script's loops give up, 400
        // turns of 0.05 s or about 20 s each, and no state in mid-copy could be checked.
        auto copy = state->transferAndroidToMac();

        // 25% of the item's 1000 bytes is 250: the byte count is worked out from the percentage,
        // since the script has written no file yet.
        QTRY_COMPARE(onlyStatus(*state), QueueItemStatus::transferring(0.25, 250, 1000));
        const QRegularExpression speed(QStringLiteral("^[0-9.,]+ (B|KB|MB)/s$"));
        QVERIFY2(speed.match(state->transferSpeedLabel()).hasMatch(),
                 qPrintable(state->transferSpeedLabel()));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(state->remainingLabel())
                    .hasMatch());
        QCOMPARE(state->queue().first().progressLabel(),
                 formatByteCount(250) + QStringLiteral(" / ") + formatByteCount(1000));
        QCOMPARE(state->queue().first().percentLabel(), QStringLiteral("25%"));

        // The script goes on to 60% and then stops at its second loop, so that value stays in
        // place until the test has seen it; 60% of 1000 is 600.
        adb.touch(QStringLiteral("go"));
        QTRY_COMPARE(onlyStatus(*state), QueueItemStatus::transferring(0.6, 600, 1000));
        adb.touch(QStringLiteral("end"));
        QCoro::waitFor(std::move(copy));
        QCOMPARE(onlyStatus(*state), QueueItemStatus::completed());
        // The scheduler ended with nothing left: both labels back to the dash.
        QCOMPARE(state->transferSpeedLabel(), QStringLiteral("\u2014"));
        QCOMPARE(state->remainingLabel(), QStringLiteral("\u2014"));
        QCOMPARE(state->macItems().size(), 1); // the receiving pane was reloaded
    }

    // The shell takes the first case that matches, so the branch for /sdcard/wait has to stand
    // before the one for other pulls. That item stays busy until "end" exists, while the other
    // finishes after about 0.2 s.
    void successWritesTheFinalLabels() {
        // With a second item waiting the scheduler is still busy when the first ends, so the
        // labels written at its end stay visible.
        ScriptADB adb(
            ScriptADB::connectedPhone("  *'pull /sdcard/wait'*) i=0; while [ ! -e \"$here/end\" ] && [ $i "
                                      "-lt 400 ]; do sleep 0.05; i=$((i+1)); done ;;\n"
                                      "  *' pull '*) sleep 0.2; head -c 1000000 /dev/zero > \"$5\" ;;"));
        QTemporaryDir local;
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        state->setMacPath(local.path());
        const FileItem waiting{QUuid::createUuid(),
                               QStringLiteral("wait"),
                               QStringLiteral("/sdcard/wait"),
                               false,
                               5,
                               std::nullopt,
                               std::nullopt};
        const FileItem big{
            QUuid::createUuid(), QStringLiteral("big"), QStringLiteral("/sdcard/big"), false, 1'000'000,
            std::nullopt,        std::nullopt};
        // The order matters below: the queue keeps it, so index 1 is the item that finishes while
        // index 0 still runs.
        state->setAndroidItems({waiting, big});
        state->selectAllVisible(BrowserSide::android);
        auto copies = state->transferAndroidToMac();
        QTRY_COMPARE(state->queue().at(1).status, QueueItemStatus::completed());
        QCOMPARE(state->remainingLabel(), QStringLiteral("00:00:00"));
        // 1,000,000 bytes in a little over 0.2 s: at most 5 MB/s, and the label names the unit.
        QVERIFY2(state->transferSpeedLabel().endsWith(QStringLiteral("MB/s")) ||
                     state->transferSpeedLabel().endsWith(QStringLiteral("KB/s")),
                 qPrintable(state->transferSpeedLabel()));
        // Released only now: once nothing is left to copy, both labels go back to the dash and the
        // values checked above are gone.
        adb.touch(QStringLiteral("end"));
        QCoro::waitFor(std::move(copies));
    }

    void folderReportsMoveOnlyTheFraction() {
        ScriptADB adb(ScriptADB::connectedPhone(steppedCopy));
        QTemporaryDir local;
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        state->setMacPath(local.path());
        // A folder comes without a size. With no total, a percentage cannot become bytes: 25%
        // gives the fraction 0.25 with 0 of 0 bytes, and speed and remaining time stay at the
        // dash.
        const FileItem folder{QUuid::createUuid(),
                              QStringLiteral("DCIM"),
                              QStringLiteral("/sdcard/DCIM"),
                              true,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
        state->setAndroidItems({folder});
        state->selectItem(folder, BrowserSide::android);
        auto copy = state->transferAndroidToMac();
        QTRY_COMPARE(onlyStatus(*state), QueueItemStatus::transferring(0.25, 0, 0));
        QCOMPARE(state->queue().first().progressLabel(), QStringLiteral("Transferring\u2026"));
        QCOMPARE(state->transferSpeedLabel(), QStringLiteral("\u2014"));
        QCOMPARE(state->remainingLabel(), QStringLiteral("\u2014"));
        adb.touch(QStringLiteral("go"));
        adb.touch(QStringLiteral("end"));
        QCoro::waitFor(std::move(copy));
        QCOMPARE(onlyStatus(*state), QueueItemStatus::completed());
        // Written under a hidden name in the receiving folder, then moved onto its own name.
        QCOMPARE(
            adb.calls()
                .filter(QStringLiteral("-s R58M123 pull /sdcard/DCIM ") + local.path() + QStringLiteral("/."))
                .size(),
            1);
        // Hidden entries are listed too, so a temporary name left behind would show up as a second
        // entry.
        QCOMPARE(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("DCIM")});
    }

    // The first script branch answers a command carrying the dash as serial with an error; the
    // other holds each pull until "end" exists, so the running copies keep their places while the
    // device changes.
    void unpluggedBeforeTheCopyStarts() {
        ScriptADB adb(ScriptADB::connectedPhone(
            "  *'-s \u2014 '*) echo \"error: device '\u2014' not found\" >&2; exit 1 ;;\n"
            "  *' pull '*) i=0; while [ ! -e \"$here/end\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); "
            "done; : > \"$5\" ;;"));
        QTemporaryDir local;
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        state->setMacPath(local.path());
        QList<FileItem> files;
        for (const QString& name :
             {QStringLiteral("late"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            files.append({QUuid::createUuid(), name, QStringLiteral("/sdcard/") + name, false, 1,
                          std::nullopt, std::nullopt});
        state->setAndroidItems(files);
        state->selectAllVisible(BrowserSide::android);
        auto copies = state->transferAndroidToMac(); // "late" waits for a free place
        // Unplugged before "late" starts: it starts with the placeholder serial and fails.
        state->setDevice(AndroidDevice::disconnectedPlaceholder());
        // Must follow the change of device. Released earlier, a copy could end and give its place
        // to "late" while the real serial was still set.
        adb.touch(QStringLiteral("end"));
        QCoro::waitFor(std::move(copies));
        QCOMPARE(state->queue().first().name, QStringLiteral("late"));
        QCOMPARE(state->queue().first().status,
                 QueueItemStatus::failed(QStringLiteral("error: device '\u2014' not found")));
        // This copy began before the change and still completes, so a copy already running does
        // not depend on the device set later.
        QCOMPARE(state->queue().last().status, QueueItemStatus::completed());
    }
};

// Supplies main() with a core application, which gives the tests an event loop without a display.
QTEST_GUILESS_MAIN(CopyExecutionTest)
#include "tst_copyexecution.moc"
