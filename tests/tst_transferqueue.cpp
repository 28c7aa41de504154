// The transfer queue: claim order, the three-copy limit, the refill rhythm, queue edits during
// copies, failures, and a state destroyed while its copies run. Copies go through a fake adb
// whose copies end only when the test releases them.
#include "State/AppState.h"
#include "support/ScriptADB.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// moc cannot read raw string literals.
const QByteArray heldCopies =
    "  *' pull '*|*' push '*)\n"
    "    name=$(basename \"$4\")\n"
    "    echo \"$name\" >> \"$here/started.log\"\n"
    "    i=0\n"
    "    while [ ! -e \"$here/release-$name\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
    "    if [ -e \"$here/fail-$name\" ]; then\n"
    "      echo \"adb: error: failed to copy '$4' to '$5': remote couldn't create file: Permission denied\"\n"
    "      exit 1\n"
    "    fi\n"
    "    if [ \"$3\" = pull ]; then echo \"copy of $name\" > \"$5\"; fi ;;\n";

// Members are destroyed in reverse order, so the state goes before the folders and the fake adb
// its copies use. A test may also drop the state early and keep the rest.
struct QueueFixture {
    // Under this script a copy first logs its name to started.log, then polls for release-<name>
    // every 0.05 s. After 600 rounds, about 30 seconds, it goes on unreleased. Only then does it
    // look for fail-<name>, so that marker has to exist before the release.
    ScriptADB adb{ScriptADB::connectedPhone(heldCopies)};
    QTemporaryDir mac;
    std::unique_ptr<AppState> state = AppState::designPreview();

    explicit QueueFixture(const QStringList& names) { addPhoneFiles(names); }

    // May be called again while copies run: it replaces the phone pane's listing and selects the
    // new files, but leaves the queue alone. That is how a test prepares a later batch.
    void addPhoneFiles(const QStringList& names) {
        state->setDevice({QStringLiteral("R58M123"), QStringLiteral("Pixel 7"), true, 0, 0});
        state->setMacPath(mac.path());
        QList<FileItem> items;
        for (const QString& name : names)
            items.append({QUuid::createUuid(), name, QStringLiteral("/sdcard/") + name, false, 100,
                          std::nullopt, std::nullopt});
        state->setAndroidItems(items);
        // Selections add up: five calls leave five items selected, and one transfer then queues
        // them together.
        for (const FileItem& item : items)
            state->selectItem(item, BrowserSide::android);
    }

    // The returned task is dropped and the copies carry on without it. The new entries are in the
    // queue when this returns; the end of the batch is seen through transferTaskRunning().
    void queueSelection() { state->transferAndroidToMac(); }

    // Names in the order the fake copies began. Copies claimed together are separate processes, so
    // their order among themselves is not fixed. Before the first copy there is no log, which
    // reads as an empty list.
    QStringList started() const {
        QFile log(adb.folder() + QStringLiteral("/started.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The marker file stays, so a copy can be released before it starts, and one marker lets every
    // later copy of the same name through as well.
    void release(const QString& name) const { adb.touch(QStringLiteral("release-") + name); }

    // Gives the first match from the front of the queue. Newer batches sit in front, so for a
    // repeated name this is the newest item; nullopt means the item has left the queue.
    std::optional<QueueItemStatus> status(const QString& name) const {
        for (const QueueItem& item : state->queue())
            if (item.name == name)
                return item.status;
        return std::nullopt;
    }
    // Dereferences without a check, so use it only for a name known to be in the queue; for a
    // removed item, test status() instead.
    QueueItemStatus::Case kind(const QString& name) const { return status(name)->kind; }
};

using Case = QueueItemStatus::Case;

} // namespace

class TransferQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The queue keeps the order A to E while claiming runs from the back: E, D and C start, B and
    // A wait. When D ends B takes its place, and when C ends A follows.
    void fiveItemsRunThreeAtATimeLastFirst() {
        QueueFixture f({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E")});
        f.queueSelection();
        QVERIFY(f.state->androidSelectedIDs().isEmpty());
        QCOMPARE(f.state->queue().size(), 5);
        // Compared without retrying: the first three are claimed before the transfer call hands
        // control back, although their processes may not be running yet.
        QCOMPARE(f.kind(QStringLiteral("E")), Case::transferring);
        QCOMPARE(f.kind(QStringLiteral("C")), Case::transferring);
        QCOMPARE(f.kind(QStringLiteral("B")), Case::waiting);
        QCOMPARE(f.state->activeTransferCount(), 3);
        QCOMPARE(f.state->waitingCount(), 2);
        QTRY_COMPARE(f.started().size(), 3); // the three copies run side by side

        f.release(QStringLiteral("D"));
        QTRY_COMPARE(f.kind(QStringLiteral("D")), Case::completed);
        // B is claimed once D's receiving pane has been listed again.
        QTRY_COMPARE(f.kind(QStringLiteral("B")), Case::transferring);
        // D's end freed one place and B took it, so E, C and B are running and A has to wait for
        // the next end.
        QCOMPARE(f.kind(QStringLiteral("A")), Case::waiting);
        f.release(QStringLiteral("C"));
        QTRY_COMPARE(f.kind(QStringLiteral("A")), Case::transferring);

        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("E")})
            f.release(name);
        // Copies end on the event loop, so this has to be polled. Once it holds, the counts and
        // labels below are final and can be compared directly.
        QTRY_VERIFY(!f.state->transferTaskRunning());
        QCOMPARE(f.state->activeTransferCount(), 0);
        QCOMPARE(f.state->transferSpeedLabel(), QStringLiteral("\u2014"));
        QCOMPARE(f.state->remainingLabel(), QStringLiteral("\u2014"));
        QCOMPARE(f.started().size(), 5);
        // The fake pull writes "copy of <name>" to the destination argument it was given, so this
        // content shows that A was sent to the right path.
        QFile copied(f.mac.path() + QStringLiteral("/A"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("copy of A\n"));
    }

    void aBurstOfCopiesEndsWithOneUpToDateListing() {
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names.append(QStringLiteral("f%1").arg(i));
        QueueFixture f(names);
        // Released before anything is queued, so no copy pauses and the 30 ends follow each other
        // closely, three running at a time.
        for (const QString& name : names)
            f.release(name);
        // Waits for the whole operation, including the listing after the last copy. The pane is
        // therefore read below without retrying; a listing still on its way would show up as
        // missing names.
        QCoro::waitFor(f.state->transferAndroidToMac());
        // The batch ends with the local pane listing every copy.
        QStringList shown;
        for (const FileItem& item : f.state->macItems())
            shown.append(item.name);
        // Both lists are sorted as text, which puts f10 before f2; the order of the pane itself is
        // not under test.
        shown.sort();
        names.sort();
        QCOMPARE(shown, names);
        QVERIFY(!f.state->isLoadingMac());
    }

    // Places are refilled when a copy ends, not when a batch is added. Two copies leave one place
    // free, but the new batch starts only after a1 has ended.
    void laterBatchWaitsForARunningCopyToEnd() {
        QueueFixture f({QStringLiteral("a1"), QStringLiteral("a2")});
        f.queueSelection();
        QTRY_COMPARE(f.started().size(), 2);

        f.addPhoneFiles({QStringLiteral("b1"), QStringLiteral("b2")});
        f.queueSelection();
        QCOMPARE(f.state->queue().first().name, QStringLiteral("b1")); // newest batch at the front
        // A fixed wait that runs the event loop: nothing is expected to happen, so there is no
        // change to poll for. Comparing at once would pass even if b2 were claimed a moment later.
        QTest::qWait(300);
        QCOMPARE(f.kind(QStringLiteral("b1")), Case::waiting); // a place is free, yet it waits
        QCOMPARE(f.kind(QStringLiteral("b2")), Case::waiting);

        // With a1 gone only a2 runs, so two places are free and one refill fills both: b2 first,
        // then b1, which makes three active copies.
        f.release(QStringLiteral("a1"));
        QTRY_COMPARE(f.kind(QStringLiteral("b2")), Case::transferring);
        QCOMPARE(f.kind(QStringLiteral("b1")), Case::transferring);
        QCOMPARE(f.state->activeTransferCount(), 3);
        QTRY_COMPARE(f.started().size(), 4);

        for (const QString& name : {QStringLiteral("a2"), QStringLiteral("b1"), QStringLiteral("b2")})
            f.release(name);
        QTRY_VERIFY(!f.state->transferTaskRunning());
    }

    void clearAndRemoveWhileRunning() {
        // Claiming starts at the back, so r3, r2 and r1 take the three places and w1, first in the
        // list, is the one left waiting.
        QueueFixture f(
            {QStringLiteral("w1"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
        f.queueSelection();
        QTRY_COMPARE(f.started().size(), 3);
        f.state->clearQueue();
        QCOMPARE(f.state->queue().size(), 3); // the waiting w1 is gone, the running ones stay
        QVERIFY(!f.status(QStringLiteral("w1")));

        // Created after clearQueue(), so only signals from the removal below are counted.
        QSignalSpy queueChanged(f.state.get(), &AppState::queueChanged);
        // With w1 gone the first entry is r1, whose copy is still running. Removing it drops the
        // entry but does not stop the copy.
        f.state->removeQueueItem(f.state->queue().first().id);
        QCOMPARE(f.state->queue().size(), 2);
        QCOMPARE(queueChanged.count(), 1);

        // r1 needs its release too: its process is still waiting, and the queue counts as running
        // until that copy has ended.
        for (const QString& name : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")})
            f.release(name);
        QTRY_VERIFY(!f.state->transferTaskRunning());
        // Still two: the end of r1's copy must not bring its entry back.
        QCOMPARE(f.state->queue().size(), 2);
        // The removed item's copy still ran to its end; the cleared waiting item never started.
        QTRY_VERIFY(QFile::exists(f.mac.path() + QStringLiteral("/r1")));
        QVERIFY(!f.started().contains(QStringLiteral("w1")));
    }

    // The failing item stands last and is therefore claimed first, so its failure comes from the
    // front of the claim order while the other copy still has to complete.
    void failedCopyDoesNotStopTheQueue() {
        QueueFixture f({QStringLiteral("ok"), QStringLiteral("bad")});
        f.adb.touch(QStringLiteral("fail-bad"));
        f.queueSelection();
        f.release(QStringLiteral("bad"));
        f.release(QStringLiteral("ok"));
        QTRY_VERIFY(!f.state->transferTaskRunning());
        QCOMPARE(f.kind(QStringLiteral("ok")), Case::completed);
        // The line adb prints becomes the failure text word for word, with the source and
        // destination paths as adb received them.
        QCOMPARE(*f.status(QStringLiteral("bad")),
                 QueueItemStatus::failed(
                     QStringLiteral("adb: error: failed to copy '/sdcard/bad' to '") + f.mac.path() +
                     QStringLiteral("/bad': remote couldn't create file: Permission denied")));
        QCOMPARE(f.state->remainingLabel(), QStringLiteral("\u2014"));
    }

    void withoutPhoneNothingIsQueued() {
        QueueFixture f({QStringLiteral("a")});
        // The phone goes away after the file was selected. The refusal has to leave that selection
        // in place, so the user can connect a phone and try again.
        f.state->setDevice(AndroidDevice::disconnectedPlaceholder());
        f.queueSelection();
        QCOMPARE(f.state->deviceStatusMessage(),
                 std::optional(QStringLiteral("Connect an Android device to transfer.")));
        QVERIFY(f.state->queue().isEmpty());
        QCOMPARE(f.state->androidSelectedIDs().size(), 1);
    }

    void hiddenSelectionQueuesNothingAndKeepsSelection() {
        QueueFixture f({QStringLiteral("a.txt")});
        // The filter matches no file, so the selected one is hidden. Only visible items are
        // queued, and the hidden selection must survive the attempt.
        f.state->setAndroidSearchText(QStringLiteral("zzz"));
        f.queueSelection();
        QVERIFY(f.state->queue().isEmpty());
        QCOMPARE(f.state->androidSelectedIDs().size(), 1);
    }

    // The folder is joined to the name with exactly one slash: "/sdcard/DCIM/" must not give
    // "DCIM//a.txt", and the root "/" must give "/a.txt", not "//a.txt".
    void destinations_data() {
        QTest::addColumn<bool>("toMac");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to a local folder") << true << "/tmp/Desktop"
                                           << "/tmp/Desktop/a.txt";
        QTest::newRow("to the local root") << true << "/"
                                           << "/a.txt";
        QTest::newRow("to a phone folder") << false << "/sdcard/DCIM/"
                                           << "/sdcard/DCIM/a.txt";
        QTest::newRow("to the phone root") << false << "/"
                                           << "/a.txt";
    }
    void destinations() {
        QFETCH(bool, toMac);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // No device: the copies must not run, only their queue entries are looked at. Queue
        // with a device, then read the entry before any copy can touch it.
        ScriptADB adb(ScriptADB::connectedPhone(heldCopies));
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        const FileItem item{
            QUuid::createUuid(), QStringLiteral("a.txt"), QStringLiteral("/x/a.txt"), false, 5, std::nullopt,
            std::nullopt};
        // The receiving pane supplies the folder and the other pane the item. The item's own path
        // is /x/a.txt in both directions, so a mix-up of source and destination shows.
        if (toMac) {
            state->setMacPath(folder);
            state->setAndroidItems({item});
            state->selectItem(item, BrowserSide::android);
            state->transferAndroidToMac();
        } else {
            state->setAndroidCurrentPath(folder);
            state->setMacItems({item});
            state->selectItem(item, BrowserSide::mac);
            state->transferMacToAndroid();
        }
        QCOMPARE(state->queue().size(), 1);
        // Kept as a copy, so the comparisons below see the entry as it was right after queueing,
        // whatever the running copy does to the queue later.
        const QueueItem queued = state->queue().first();
        QCOMPARE(queued.destinationPath, expected);
        QCOMPARE(queued.sourcePath, QStringLiteral("/x/a.txt"));
        QCOMPARE(queued.direction, toMac ? TransferDirection::androidToMac : TransferDirection::macToAndroid);
        // Already claimed, since places are free, but with no progress yet; the 5 is the item's
        // size.
        QCOMPARE(queued.status, QueueItemStatus::transferring(0, 0, 5));
        // The failure marker must come before the release. A released pull without it would write
        // to the row's real destination, such as /tmp/Desktop/a.txt or /a.txt; with it the script
        // exits before writing.
        adb.touch(QStringLiteral("fail-a.txt"));
        adb.touch(QStringLiteral("release-a.txt"));
        QTRY_VERIFY(!state->transferTaskRunning());
    }

    // Items of one batch that would land on one destination, and names that would leave the
    // folder: they fail at once, and only the rest is copied.
    void refusedAtOnce_data() {
        QTest::addColumn<bool>("toPhone");
        QTest::addColumn<QStringList>("names");    // each from a folder of its own
        QTest::addColumn<QStringList>("messages"); // per item, empty: copied; %F: the receiving folder
        // The first item in list order keeps the destination and the later ones are refused,
        // although claiming runs from the back.
        QTest::newRow("two search hits of one name")
            << false << QStringList{u"dup.jpg"_s, u"dup.jpg"_s, u"dup.jpg"_s}
            << QStringList{QString(), u"Another selected item is also named dup.jpg"_s,
                           u"Another selected item is also named dup.jpg"_s};
        QTest::newRow("names that differ in case, to the computer")
            << false << QStringList{u"Photo.JPG"_s, u"photo.jpg"_s} << QStringList{QString(), QString()};
        // Names on the phone are compared without regard to case, so photo.jpg clashes with
        // Photo.JPG. The message quotes the spelling of the item that kept the place. Towards the
        // computer the same two names are both copied.
        QTest::newRow("names that differ in case, to the phone")
            << true << QStringList{u"Photo.JPG"_s, u"photo.jpg"_s}
            << QStringList{QString(), u"Another selected item is also named Photo.JPG"_s};
        // arg() fills %1 here and leaves %F alone. The test puts the receiving folder in later,
        // because the temporary folder does not exist yet when the rows are built.
        const QString outside = u"The name \u201c%1\u201d would place the copy outside %F."_s;
        // Both directions refuse the same five names: one that climbs out through "..", the two
        // dot names, one with a NUL character inside and the empty one. ok.txt shows that the rest
        // of the batch still runs.
        for (const bool toPhone : {false, true})
            QTest::addRow("names that leave the folder, to the %s", toPhone ? "phone" : "computer")
                << toPhone << QStringList{u"Documents/../../escaped.txt"_s,
                                          u".."_s,
                                          u"."_s,
                                          QString(u"a\0b"_s),
                                          QString(),
                                          u"ok.txt"_s}
                << QStringList{outside.arg(u"Documents/../../escaped.txt"_s),
                               outside.arg(u".."_s),
                               outside.arg(u"."_s),
                               outside.arg(QString(u"a\0b"_s)),
                               outside.arg(QString()),
                               QString()};
    }
    void refusedAtOnce() {
        QFETCH(bool, toPhone);
        QFETCH(QStringList, names);
        QFETCH(QStringList, messages);
        ScriptADB adb(ScriptADB::connectedPhone(heldCopies));
        QTemporaryDir mac;
        auto state = AppState::designPreview();
        state->setDevice({u"R58M123"_s, u"Pixel 7"_s, true, 0, 0});
        state->setMacPath(mac.path());
        state->setAndroidCurrentPath(u"/sdcard/Inbox"_s);
        QList<FileItem> items;
        // Each item gets a source folder of its own, from0, from1 and so on, so equal names still
        // have different source paths and clash only at the destination.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString folder = toPhone ? mac.path() + u"/from%1"_s.arg(i) : u"/sdcard/From%1"_s.arg(i);
            items.append({QUuid::createUuid(), names[i], folder + u'/' + names[i], false, 100, std::nullopt,
                          std::nullopt});
            // fileName() drops the directories: "Documents/../../escaped.txt" gives the marker
            // release-escaped.txt, which stays inside the fake's folder. With the markers set
            // beforehand no copy has to wait.
            adb.touch(u"release-"_s + QFileInfo(names[i]).fileName());
        }
        toPhone ? state->setMacItems(items) : state->setAndroidItems(items);
        state->selectAllVisible(toPhone ? BrowserSide::mac : BrowserSide::android);
        auto copies = toPhone ? state->transferMacToAndroid() : state->transferAndroidToMac();
        const QString folder = toPhone ? u"/sdcard/Inbox"_s : mac.path();
        // Entries keep the order of the listing, so index i is the same item in names, messages
        // and queue. The event loop has not run since the transfer call, so a refusal made later
        // would fail here.
        for (qsizetype i = 0; i < names.size(); ++i) // at once, before any copy ends
            if (!messages[i].isEmpty())
                QCOMPARE(state->queue().at(i).status,
                         QueueItemStatus::failed(QString(messages[i]).replace(u"%F"_s, folder)));
        QCoro::waitFor(std::move(copies));
        QStringList started;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (messages[i].isEmpty()) {
                QCOMPARE(state->queue().at(i).status, QueueItemStatus::completed());
                started.append(names[i]);
            }
        }
        // The script logs a copy before anything else, so this also shows that adb was never
        // called for a refused item, not just that its entry says failed.
        QFile log(adb.folder() + u"/started.log"_s);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList logged = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Copies run side by side and may be logged in any order, hence the sorting of both lists.
        logged.sort();
        started.sort();
        QCOMPARE(logged, started);
        // Only checked for pulls, because this fake writes no file on a push. Hidden entries are
        // listed too, so a leftover under a dot name would be found.
        if (!toPhone) // nothing outside the receiving folder
            QCOMPARE(QDir(mac.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     started);
    }

    // A later batch's item onto the destination of a running copy waits for that copy, while
    // the other items take the free places.
    void sameDestinationWaitsForTheRunningCopy() {
        QueueFixture f({u"a1"_s, u"x"_s});
        f.queueSelection();
        QTRY_COMPARE(f.started().size(), 2);
        // The later x comes from another phone folder but goes to the same local file as the x
        // already running; b1 has no such clash.
        QList<FileItem> later{{QUuid::createUuid(), u"b1"_s, u"/sdcard/B/b1"_s, false, 100, {}, {}},
                              {QUuid::createUuid(), u"x"_s, u"/sdcard/B/x"_s, false, 100, {}, {}}};
        f.state->setAndroidItems(later);
        f.state->selectAllVisible(BrowserSide::android);
        f.queueSelection();
        // The queue is now b1, later x, a1, first x. Nothing is added or removed from here on, so
        // index 1 stays the later x.
        const QueueItem laterX = f.state->queue().at(1);
        const auto laterXStatus = [&] { return f.state->queue().at(1).status.kind; };

        // Only the first x is left running, so two places are free. Claiming from the back meets
        // the later x first, skips it because its destination is in use, and takes b1.
        f.release(u"a1"_s);
        QTRY_COMPARE(f.kind(u"b1"_s), Case::transferring); // claimed past the waiting x
        QTest::qWait(300);
        QCOMPARE(laterXStatus(), Case::waiting); // a place is free, yet it waits
        f.release(u"b1"_s);
        QTRY_COMPARE(f.kind(u"b1"_s), Case::completed);
        QTest::qWait(300);
        QCOMPARE(laterXStatus(), Case::waiting);

        // One marker serves both: the first x ends, the later one is then claimed and finds
        // release-x already there.
        f.release(u"x"_s);
        QTRY_VERIFY(!f.state->transferTaskRunning());
        QCOMPARE(laterX.sourcePath, u"/sdcard/B/x"_s);
        QCOMPARE(laterXStatus(), Case::completed);
        QCOMPARE(f.state->queue().last().status, QueueItemStatus::completed());
        const QStringList started = f.started();
        QCOMPARE(started.size(), 4);
        // a1 and the first x began together, so their order is open and they are left out. After
        // them b1 must come before the second x.
        QCOMPARE(started.sliced(2), (QStringList{u"b1"_s, u"x"_s})); // the two first side by side
    }

    // Only a push onto a name the phone folder's listing holds (in any case) is written under a
    // hidden name first; a folder onto a listed file, or a file onto a listed folder, fails at
    // once. The phone is a local folder that the fake adb copies into and runs shell commands on.
    void pushesOntoListedNames() {
        // "/sdcard" is cut from a push's destination, so /sdcard/DCIM/new.bin lands in
        // phone/DCIM/new.bin. In a shell command sed swaps "/sdcard" for that local folder before
        // sh runs it, so moves and listings act on real files.
        ScriptADB adb(ScriptADB::connectedPhone(
            "  *' push '*) cp -R \"$4\" \"$here/phone${5#/sdcard}\" ;;\n"
            "  *' shell '*) sh -c \"$(printf '%s' \"$4\" | sed \"s#/sdcard#$here/phone#g\")\" ;;"));
        QTemporaryDir mac;
        TreeFiles::write(adb.filePath(u"phone/DCIM/doc.bin"_s), "old");
        TreeFiles::write(adb.filePath(u"phone/DCIM/photo.jpg"_s), "old photo");
        TreeFiles::write(mac.filePath(u"doc.bin"_s), "new");
        TreeFiles::write(mac.filePath(u"Photo.JPG"_s), "new photo");
        TreeFiles::write(mac.filePath(u"new.bin"_s), "fresh");
        TreeFiles::write(mac.filePath(u"camera"_s), "a file");
        TreeFiles::write(mac.filePath(u"Report/page.txt"_s), "page");
        auto state = AppState::designPreview();
        state->setDevice({u"R58M123"_s, u"Pixel 7"_s, true, 0, 0});
        const auto listed = [](const QString& name, bool isDirectory) {
            return FileItem{QUuid::createUuid(), name, u"/sdcard/DCIM/"_s + name, isDirectory, {}, {}, {}};
        };
        state->setAndroidCurrentPath(u"/sdcard/DCIM"_s);
        // The listing is written by hand and decides what counts as taken: Camera and report have
        // no counterpart in the local phone folder, so their refusals can only come from here.
        // Their case differs from the names being pushed.
        state->setAndroidItems({listed(u"Camera"_s, true), listed(u"report"_s, false),
                                listed(u"doc.bin"_s, false), listed(u"photo.jpg"_s, false)});
        // Reads the real local folder. It has to finish before the selection, which takes what the
        // pane shows at that moment.
        QCoro::waitFor(state->browseMac(mac.path()));
        state->selectAllVisible(BrowserSide::mac);
        QCoro::waitFor(state->transferMacToAndroid());

        // An item that is not queued reads as waiting, which matches neither expected result, so a
        // missing entry fails the comparison.
        const auto statusOf = [&](const QString& name) {
            for (const QueueItem& item : state->queue())
                if (item.name == name)
                    return item.status;
            return QueueItemStatus::waiting();
        };
        QCOMPARE(statusOf(u"Report"_s),
                 QueueItemStatus::failed(u"Cannot replace the file \u201cReport\u201d with a folder."_s));
        QCOMPARE(statusOf(u"camera"_s),
                 QueueItemStatus::failed(u"Cannot replace the folder \u201ccamera\u201d with a file."_s));
        for (const QString& name : {u"doc.bin"_s, u"Photo.JPG"_s, u"new.bin"_s})
            QCOMPARE(statusOf(name), QueueItemStatus::completed());
        QCOMPARE(TreeFiles::read(adb.filePath(u"phone/DCIM/doc.bin"_s)), QByteArray("new"));
        QCOMPARE(TreeFiles::read(adb.filePath(u"phone/DCIM/new.bin"_s)), QByteArray("fresh"));

        // Five items were selected, but the two refused ones must never reach adb; that leaves
        // doc.bin, Photo.JPG and new.bin.
        const QStringList pushes = adb.calls().filter(u" push "_s);
        QCOMPARE(pushes.size(), 3);
        QVERIFY(
            pushes.contains(u"-s R58M123 push "_s + mac.filePath(u"new.bin"_s) + u" /sdcard/DCIM/new.bin"_s));
        // Photo.JPG counts as replacing the listed photo.jpg, so it takes the hidden name just as
        // the exact match doc.bin does.
        for (const QString& name : {u"doc.bin"_s, u"Photo.JPG"_s})
            QCOMPARE(pushes.filter(u"-s R58M123 push "_s + mac.filePath(name) + u" /sdcard/DCIM/.pellora-"_s)
                         .size(),
                     1);
        // Besides the listings after each copy, one command per replacing push.
        QCOMPARE(adb.calls().filter(u" shell "_s).size() - adb.calls().filter(u" shell ls -la "_s).size(), 2);
        // The hidden names are temporary: once the batch is done none may remain anywhere below
        // the phone folder.
        QCOMPARE(TreeFiles::contents(adb.filePath(u"phone"_s)).keys().filter(u".pellora-"_s), QStringList());
    }

    // Another window's copy to the same new phone name may be writing it: this one is staged, so
    // neither writes into the other and the name ends up holding one whole file.
    void aSecondWindowPushingTheSameNewNameIsStaged() {
        // Here a single release file holds all pushes, so both windows' copies are under way
        // together until the test lets them go.
        ScriptADB adb(ScriptADB::connectedPhone(
            "  *' push '*) while [ ! -e \"$here/release\" ]; do sleep 0.05; done\n"
            "    cp -R \"$4\" \"$here/phone${5#/sdcard}\" ;;\n"
            "  *' shell '*) sh -c \"$(printf '%s' \"$4\" | sed \"s#/sdcard#$here/phone#g\")\" ;;"));
        QVERIFY(QDir().mkpath(adb.filePath(u"phone/DCIM"_s)));
        QTemporaryDir first;
        QTemporaryDir second;
        TreeFiles::write(first.filePath(u"new.bin"_s), "from the first window");
        TreeFiles::write(second.filePath(u"new.bin"_s), "from the second window");
        // Each window is a separate state with a queue of its own, on the same phone and phone
        // folder. The phone pane is not told of new.bin, so the listing cannot be what makes the
        // second push staged.
        const auto window = [](const QTemporaryDir& mac) {
            auto state = AppState::designPreview();
            state->setDevice({u"R58M123"_s, u"Pixel 7"_s, true, 0, 0});
            state->setAndroidCurrentPath(u"/sdcard/DCIM"_s);
            QCoro::waitFor(state->browseMac(mac.path()));
            state->selectAllVisible(BrowserSide::mac);
            return state;
        };
        auto a = window(first);
        auto b = window(second);
        auto copyA = a->transferMacToAndroid();
        // The first push has to reach adb before the second window starts; that fixes which of
        // them writes to the name directly.
        QTRY_COMPARE(adb.calls().filter(u" push "_s).size(), 1);
        auto copyB = b->transferMacToAndroid();
        // Both pushes must be running before the release, otherwise the second would follow a
        // finished copy and the overlap would not be tested.
        QTRY_COMPARE(adb.calls().filter(u" push "_s).size(), 2);
        adb.touch(u"release"_s);
        QCoro::waitFor(std::move(copyA));
        QCoro::waitFor(std::move(copyB));

        const QStringList pushes = adb.calls().filter(u" push "_s);
        QVERIFY(pushes.at(0).endsWith(u" /sdcard/DCIM/new.bin"_s));
        QVERIFY(pushes.at(1).contains(u" /sdcard/DCIM/.pellora-"_s));
        QCOMPARE(a->queue().at(0).status, QueueItemStatus::completed());
        QCOMPARE(b->queue().at(0).status, QueueItemStatus::completed());
        // Whichever ends last wins, as with any repeat copy; nothing is left beside it.
        const QMap<QString, QByteArray> landed = TreeFiles::contents(adb.filePath(u"phone/DCIM"_s));
        QCOMPARE(landed.keys(), QStringList{u"new.bin"_s});
        QVERIFY(landed.first() == "from the first window" || landed.first() == "from the second window");
    }

    // The fixture sits behind a pointer so that its state can be destroyed alone. The fake adb and
    // the receiving folder have to stay for the copies still running.
    void destroyedStateLetsRunningCopiesFinish() {
        auto f = std::make_unique<QueueFixture>(QStringList{QStringLiteral("x"), QStringLiteral("y")});
        // The task is kept so that its end can be observed; it cannot be ready while both copies
        // are held.
        const QCoro::Task<> queued = f->state->transferAndroidToMac();
        QTRY_COMPARE(f->started().size(), 2);
        QVERIFY(!queued.isReady());
        // The scheduler waiting for its copies ends with its state, and so does the operation
        // that started it; neither is left suspended for good.
        f->state.reset();
        // Checked without running the event loop: destroying the state itself must finish the
        // waiting operation.
        QVERIFY(queued.isReady());
        // Released only after the state is gone, so the files below can come only from copies that
        // outlived it.
        f->release(QStringLiteral("x"));
        f->release(QStringLiteral("y"));
        QTRY_VERIFY(QFile::exists(f->mac.path() + QStringLiteral("/x")));
        QTRY_VERIFY(QFile::exists(f->mac.path() + QStringLiteral("/y")));
        QTest::qWait(200); // let the copies' ends reach the GUI thread
    }
};

QTEST_GUILESS_MAIN(TransferQueueTest)
#include "tst_transferqueue.moc"
