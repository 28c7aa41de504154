// The window's state against the simulated phone through the real adb client: the start-up
// sequence and its poll, and copies through the queue in both directions.
#include "ADB/ADBClient.h"
#include "Core/CancellationToken.h"
#include "State/AppState.h"
#include "State/StartupSequence.h"
#include "phonesim/AdbFixture.h"
#include "support/ItemFields.h"
#include "support/ScriptADB.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Searches from the front of the queue, so with several rows of one name the first one counts. It
// returns a copy, which stays valid while the queue changes. Callers dereference the result at
// once, so the name must already be queued; nullopt means no row has it.
std::optional<QueueItemStatus> statusOf(const AppState& state, const QString& name) {
    for (const QueueItem& item : state.queue())
        if (item.name == name)
            return item.status;
    return std::nullopt;
}

} // namespace

// Drives AppState without a window. Most tests keep one order: fill the simulated storage, connect
// the phone, build the state, refresh the device, browse both panes, select, transfer. The folders
// open in the panes decide where copies land, so browsing must come before a transfer. Results are
// checked twice, in the queue's rows and in the files on disk, because a row could claim success
// that the disk does not show.
class WindowEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startupFindsThePhoneAndPollsIt() {
        phonesim::AdbFixture fixture; // also a private HOME: the state's home folder
        TreeFiles::write(fixture.home() + QStringLiteral("/notes.txt"), "hello");
        phonesim::Device& phone = fixture.addDevice({QStringLiteral("Pixel 8"), {}, 32'000'000'000, {}, 0});
        TreeFiles::write(phone.storagePath() + QStringLiteral("/DCIM/Camera/a.jpg"), "jpeg");
        TreeFiles::write(phone.storagePath() + QStringLiteral("/Download/b.pdf"), "pdf");
        QVERIFY(fixture.connect(phone));

        // Built after the fixture, so that the private HOME is already in place: notes.txt is
        // expected in the local pane below although no folder is ever browsed here.
        auto state = AppState::designPreview();
        auto cancellation = std::make_shared<CancellationToken>();
        // The sequence runs as a coroutine on this thread and advances while the QTRY macros below
        // spin the event loop. The task is kept so that the end of the test can wait for it.
        auto startup = runStartupSequence(state.get(), cancellation);

        QTRY_VERIFY_WITH_TIMEOUT(state->device().isConnected, 15000);
        QCOMPARE(state->device().id, phone.serial());
        QCOMPARE(state->device().name, QStringLiteral("Pixel 8"));
        // The expected size is rounded down to whole units of 1024 bytes. 32,000,000,000 is
        // exactly 31,250,000 of them, so here the rounding changes nothing.
        QCOMPARE(state->device().totalBytes, 32'000'000'000 / 1024 * 1024);
        QVERIFY(itemNames(state->macItems()).contains(QStringLiteral("notes.txt")));
        // The listing may arrive after the device is marked connected, hence the retry. With no
        // folder chosen, the pane shows the top of the phone's storage.
        QTRY_COMPARE(itemNames(state->androidItems()),
                     (QStringList{QStringLiteral("DCIM"), QStringLiteral("Download")}));
        // Lets the running refresh finish, so that the unplugging below is met by a later poll and
        // not by one that is already half done.
        QTRY_VERIFY(!state->isRefreshingDevice());

        // Unplugged: the next poll shows the placeholder and an empty phone pane.
        phone.disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!state->device().isConnected, 15000);
        // These four checks do not retry: by the time the device is seen as disconnected, the
        // placeholder, the message and the emptied pane must all be in place. An absent phone is a
        // device status, so the browse error stays unset.
        QCOMPARE(state->device(), AndroidDevice::disconnectedPlaceholder());
        QCOMPARE(state->deviceStatusMessage(), std::optional(ADBError::noDevice().description()));
        QVERIFY(state->androidItems().isEmpty());
        QVERIFY(!state->androidBrowseError());

        // Plugged back in with DCIM chosen in the sidebar: that folder is listed.
        state->setSelectedShortcutID(state->shortcuts().at(2).id);
        // The shortcut was chosen while no phone was there, so nothing could be listed then. The
        // state has to remember the choice and open its folder once the phone is back.
        phone.reconnect();
        QVERIFY(fixture.connect(phone));
        QTRY_VERIFY_WITH_TIMEOUT(state->device().isConnected, 15000);
        QTRY_COMPARE(state->androidCurrentPath(), QStringLiteral("/sdcard/DCIM"));
        QTRY_COMPARE(itemNames(state->androidItems()), QStringList{QStringLiteral("Camera")});

        // Cancelled during its sleep: one more refresh at most, then the task ends.
        cancellation->cancel();
        QElapsedTimer clock;
        clock.start();
        // waitFor runs an event loop until the task ends. The sequence was given a bare pointer to
        // the state, so it has to be over before the state is destroyed at the end of this test.
        QCoro::waitFor(std::move(startup));
        QVERIFY(clock.elapsed() < 2500);
    }

    void hungAdbTimesOutAndThePollGoesOn() {
        // The limit is static and so shared by the whole process. One second keeps the test short;
        // the last line sets it to 60 seconds for the tests that follow.
        ADBClient::setQueryTimeout(1s);
        // The text is a branch of a shell case statement: asked for its devices, the script sleeps
        // for 600 seconds. That is far beyond the limit of one second, so the call cannot end by
        // itself within the test.
        ScriptADB adb(ScriptADB::connectedPhone("  devices) sleep 600 ;;"));
        auto state = AppState::designPreview();
        auto cancellation = std::make_shared<CancellationToken>();
        auto startup = runStartupSequence(state.get(), cancellation);
        // The message is built from the limit in force, which is why it reads "1 seconds". The 5
        // seconds allowed here leave room for starting the script on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(state->deviceStatusMessage(),
                                  std::optional(QStringLiteral("adb did not respond within 1 seconds.")),
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(adb.calls().size() >= 2, 8000); // the poll went on after the time-out
        cancellation->cancel();
        QCoro::waitFor(std::move(startup));
        ADBClient::setQueryTimeout(60s);
    }

    void copiesRoundTripThroughTheQueue() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath();
        const QByteArray big = TreeFiles::randomBytes(3 * 1024 * 1024);
        TreeFiles::write(store + QStringLiteral("/Music/song one.mp3"), big);
        // The blank and the apostrophe test quoting. A path simply wrapped in single quotes for
        // the phone's shell would end at the apostrophe in it's.txt.
        TreeFiles::write(store + QStringLiteral("/Music/it's.txt"), "quote");
        TreeFiles::write(store + QStringLiteral("/Music/Album/track.flac"), TreeFiles::randomBytes(200'000));
        TreeFiles::write(store + QStringLiteral("/Music/Album/cover.jpg"), "cover");
        QVERIFY(fixture.connect(phone));

        QTemporaryDir local;
        auto state = AppState::designPreview();
        QCoro::waitFor(state->browseMac(local.path()));
        // No start-up sequence runs in this test, so nothing polls. This one refresh makes the
        // phone known to the state before its folders are browsed.
        QCoro::waitFor(state->refreshDevice(true));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Music")));
        // Folders come first and files after them, each group by name. Sorted by name alone the
        // result would be the same here; the odd names test below has a case that tells the two
        // apart.
        QCOMPARE(itemNames(state->androidItems()),
                 (QStringList{QStringLiteral("Album"), QStringLiteral("it's.txt"),
                              QStringLiteral("song one.mp3")}));

        // Phone to computer: a folder and two files.
        state->selectAllVisible(BrowserSide::android);
        phone.setThrottle(4 * 1024 * 1024); // slow enough to watch the big file move
        auto toMac = state->transferAndroidToMac();
        // The rows exist as soon as the call returns, before the event loop has run again. A
        // folder is one row whatever it holds, so Album with its two files and the two single
        // files make three.
        QCOMPARE(state->queue().size(), 3);
        // Progress is a passing state that may be over by the time the row completes, so it is
        // latched here on each retry and checked after the copy.
        bool sawProgress = false;
        // The comma expression first updates the latch and then yields the real condition, that
        // the row is completed. The inner parentheses keep the macro from taking the comma as the
        // start of another argument. The lambda can dereference the status because the three rows
        // are already queued.
        QTRY_VERIFY_WITH_TIMEOUT(
            (
                sawProgress = sawProgress ||
                              [&] {
                                  const auto status = statusOf(*state, QStringLiteral("song one.mp3"));
                                  return status->isTransferring() && status->fraction > 0;
                              }(),
                statusOf(*state, QStringLiteral("song one.mp3"))->kind == QueueItemStatus::Case::completed),
            20000);
        // The song's row being completed does not mean the whole batch is. The other rows and the
        // reload of the local pane, both checked below, are settled when the task itself ends.
        QCoro::waitFor(std::move(toMac));
        phone.setThrottle(0);
        QVERIFY(sawProgress);
        for (const QueueItem& item : state->queue())
            QCOMPARE(item.status, QueueItemStatus::completed());
        // Both sides are maps from relative path to bytes, so a missing file, an extra one and
        // changed contents all fail here, inside Album as well.
        QCOMPARE(TreeFiles::contents(local.path()), TreeFiles::contents(store + QStringLiteral("/Music")));
        // With nothing left to copy there is no time to estimate, and the label shows a dash.
        QCOMPARE(state->remainingLabel(), QStringLiteral("\u2014"));
        QVERIFY(itemNames(state->macItems()).contains(QStringLiteral("Album"))); // the local pane reloaded

        // A repeat copy of the folder merges into it instead of nesting.
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Music")));
        state->clearQueue();
        for (const FileItem& item : state->androidItems())
            if (item.name == QLatin1String("Album"))
                state->selectItem(item, BrowserSide::android);
        QCoro::waitFor(state->transferAndroidToMac());
        // When the destination folder already exists, adb pull puts the source folder inside it. A
        // second pull of Album aimed at the existing local Album would therefore make Album/Album.
        QVERIFY(!QFileInfo::exists(local.path() + QStringLiteral("/Album/Album")));

        // Computer to phone: everything back into a new phone folder.
        TreeFiles::write(local.path() + QStringLiteral("/Album/new.txt"), "new");
        QCoro::waitFor(state->browseMac(local.path()));
        // Writing an empty file is what creates the Backup folder. Its leading dot keeps it out of
        // the phone pane, as the list of three names at the end of this test shows.
        TreeFiles::write(store + QStringLiteral("/Backup/.keep"), "");
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Backup")));
        // Empties the queue so that the loop over it below judges the rows of this push and not
        // those of the pull before it.
        state->clearQueue();
        state->selectAllVisible(BrowserSide::mac);
        QCoro::waitFor(state->transferMacToAndroid());
        for (const QueueItem& item : state->queue())
            QCOMPARE(item.status, QueueItemStatus::completed());
        // Read straight from the storage folder, the map does include the hidden .keep. It has no
        // local counterpart, so it is taken out before the trees are compared. The comparison
        // covers Album/new.txt, which the phone never had before.
        QMap<QString, QByteArray> backup = TreeFiles::contents(store + QStringLiteral("/Backup"));
        backup.remove(QStringLiteral(".keep"));
        QCOMPARE(backup, TreeFiles::contents(local.path()));
        // The phone folder was browsed while it showed nothing, and is not browsed again: these
        // names appear because the pane reloads after the push.
        QCOMPARE(itemNames(state->androidItems()),
                 (QStringList{QStringLiteral("Album"), QStringLiteral("it's.txt"),
                              QStringLiteral("song one.mp3")}));
    }

    // Copies that would write one file twice, or land elsewhere than their row says, fail with a
    // message and write nothing.
    void copiesThatCannotLandWhereTheRowSays() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath();
        // The two files share a name but lie in different folders, so they can be selected
        // together only through a search across folders. Both would be written to dup.jpg in the
        // one local folder.
        TreeFiles::write(store + QStringLiteral("/DCIM/Camera/dup.jpg"), "camera");
        TreeFiles::write(store + QStringLiteral("/Pictures/dup.jpg"), "pictures");
        TreeFiles::write(store + QStringLiteral("/Docs/isdir.txt"), "a file");
        QVERIFY(fixture.connect(phone));
        QTemporaryDir local;
        // Writing a file below isdir.txt makes that name a folder on this computer, while on the
        // phone it is a plain file.
        TreeFiles::write(local.filePath(QStringLiteral("isdir.txt/inside.txt")), "kept");
        // mkfifo returns 0 on success. Opening a pipe for reading blocks until something writes to
        // it, so a copy that really tried to read this one could hang.
        QCOMPARE(::mkfifo(QFile::encodeName(local.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);

        auto state = AppState::designPreview();
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseMac(local.path()));
        // Neither dup.jpg lies in Docs, so finding both shows that the search reaches beyond the
        // folder that is open.
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Docs")));
        state->setAndroidSearchScope(AndroidSearchScope::everywhere);
        state->setAndroidSearchText(QStringLiteral("dup"));
        state->scheduleAndroidSearch();
        QTRY_COMPARE_WITH_TIMEOUT(state->androidSearchResults().size(), 2, 10000);
        state->selectAllVisible(BrowserSide::android);
        // The order of the two hits is not assumed. The path shown first is noted before the
        // transfer, because that file is queued first and its contents must be the ones that land.
        const QString first = state->displayedAndroidItems().first().path;
        QCoro::waitFor(state->transferAndroidToMac());
        QCOMPARE(state->queue().size(), 2);
        QCOMPARE(state->queue().at(0).status, QueueItemStatus::completed());
        QCOMPARE(state->queue().at(1).status,
                 QueueItemStatus::failed(QStringLiteral("Another selected item is also named dup.jpg")));
        // Cutting the seven characters of /sdcard turns a phone path into one below the storage
        // folder: /sdcard/Pictures/dup.jpg becomes /Pictures/dup.jpg after the store path.
        QCOMPARE(TreeFiles::read(local.filePath(QStringLiteral("dup.jpg"))),
                 TreeFiles::read(store + first.mid(QStringLiteral("/sdcard").size())));

        // A phone file onto a local folder of its name, a pipe onto the phone.
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Docs")));
        state->selectAllVisible(BrowserSide::android);
        QCoro::waitFor(state->transferAndroidToMac());
        // The queue still holds the two dup.jpg rows, so this row is looked up by name and not by
        // position.
        QCOMPARE(*statusOf(*state, QStringLiteral("isdir.txt")),
                 QueueItemStatus::failed(
                     QStringLiteral("Cannot replace the folder \u201cisdir.txt\u201d with a file.")));
        for (const FileItem& item : state->macItems())
            if (item.name == QLatin1String("pipe"))
                state->selectItem(item, BrowserSide::mac);
        QCoro::waitFor(state->transferMacToAndroid());
        QCOMPARE(*statusOf(*state, QStringLiteral("pipe")),
                 QueueItemStatus::failed(QStringLiteral(
                     "Cannot copy \u201cpipe\u201d: it is a pipe, socket or device, not a file or folder.")));
        // The local folder must survive the refused copy with its file untouched, and the phone's
        // folder must have gained nothing. Hidden entries are listed too, so that a leftover with
        // a dot name would be noticed.
        QCOMPARE(TreeFiles::contents(local.filePath(QStringLiteral("isdir.txt"))),
                 (QMap<QString, QByteArray>{{QStringLiteral("inside.txt"), "kept"}}));
        QCOMPARE(QDir(store + QStringLiteral("/Docs"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("isdir.txt")});
    }

    // Two phone files whose names differ only in case, pulled into one local folder: where that
    // folder ignores case (a FAT stick, the Mac's usual disk) they would be one file.
    void twoSpellingsPulledIntoOneLocalFolder_data() {
        // Both rows run the same body. The first expects one file and one refusal, the second
        // expects two files, which guards against refusing names that differ only in case where
        // they do not clash.
        QTest::addColumn<bool>("localIgnoresCase");
        QTest::newRow("local folder ignores case") << true;
        QTest::newRow("local folder tells case apart") << false;
    }
    void twoSpellingsPulledIntoOneLocalFolder() {
        QFETCH(bool, localIgnoresCase);
        phonesim::AdbFixture fixture;
        // Only the first row depends on storage that folds case, so the second still runs when the
        // storage is a plain folder.
        if (localIgnoresCase && phonesim::defaultStorageKind() != phonesim::StorageKind::caseFolding)
            QSKIP("the storage is a plain folder in this run (PELLORA_PHONESIM_STORAGE=plain)");
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath();
        TreeFiles::write(store + QStringLiteral("/DCIM/Photo.JPG"), "camera");
        TreeFiles::write(store + QStringLiteral("/Pictures/photo.jpg"), "pictures");
        QVERIFY(fixture.connect(phone));
        // A second phone's storage, never connected, is a folder on this computer that ignores case.
        phonesim::Device& stick = fixture.addDevice();
        QTemporaryDir temporary;
        const QString local =
            localIgnoresCase ? stick.storagePath() + QStringLiteral("/Received") : temporary.filePath(QStringLiteral("Received"));
        QVERIFY(QDir().mkpath(local));

        auto state = AppState::designPreview();
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseMac(local));
        state->setAndroidSearchScope(AndroidSearchScope::everywhere);
        // The lower-case text must find Photo.JPG as well as photo.jpg, so the search itself
        // ignores case.
        state->setAndroidSearchText(QStringLiteral("photo"));
        state->scheduleAndroidSearch();
        QTRY_COMPARE_WITH_TIMEOUT(state->androidSearchResults().size(), 2, 10000);
        state->selectAllVisible(BrowserSide::android);
        QCoro::waitFor(state->transferAndroidToMac());

        QCOMPARE(state->queue().size(), 2);
        // Either spelling may come first in the search results. What is expected below is
        // therefore derived from the first row instead of being written out.
        const QueueItem& kept = state->queue().at(0);
        QCOMPARE(kept.status, QueueItemStatus::completed());
        const QueueItem& other = state->queue().at(1);
        // The message names the item that was kept, in its own spelling. If Photo.JPG is first,
        // the row of photo.jpg says that another item is also named Photo.JPG.
        QCOMPARE(other.status, localIgnoresCase ? QueueItemStatus::failed(
                                                      QStringLiteral("Another selected item is also named ") + kept.name)
                                                : QueueItemStatus::completed());
        // mid(7) drops /sdcard: /sdcard/DCIM/Photo.JPG is read from /DCIM/Photo.JPG below the
        // store. The map's keys are exact, so the file must also have landed under the kept item's
        // spelling.
        QMap<QString, QByteArray> expected{{kept.name, TreeFiles::read(store + kept.sourcePath.mid(7))}};
        if (!localIgnoresCase)
            expected.insert(other.name, TreeFiles::read(store + other.sourcePath.mid(7)));
        QCOMPARE(TreeFiles::contents(local), expected);
    }

    // The phone's storage ignores case: two local spellings of one name are one phone file.
    void twoSpellingsOfOneNameMeetInOnePhoneFile() {
        phonesim::AdbFixture fixture;
        if (phonesim::defaultStorageKind() != phonesim::StorageKind::caseFolding)
            QSKIP("the storage is a plain folder in this run (PELLORA_PHONESIM_STORAGE=plain)");
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath();
        TreeFiles::write(store + QStringLiteral("/Docs/photo.jpg"), "old");
        QVERIFY(fixture.connect(phone));
        QTemporaryDir local;
        TreeFiles::write(local.filePath(QStringLiteral("Photo.JPG")), "upper");
        TreeFiles::write(local.filePath(QStringLiteral("photo.jpg")), "lower");

        auto state = AppState::designPreview();
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseMac(local.path()));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Docs")));
        state->selectAllVisible(BrowserSide::mac);
        QCoro::waitFor(state->transferMacToAndroid());

        QCOMPARE(state->queue().size(), 2);
        const QueueItem& kept = state->queue().at(0);
        QCOMPARE(kept.status, QueueItemStatus::completed());
        QCOMPARE(state->queue().at(1).status,
                 QueueItemStatus::failed(QStringLiteral("Another selected item is also named ") + kept.name));
        // The file that was there before may keep its old spelling when it is replaced through
        // another one. The name is therefore read from the disk, and what counts is that there is
        // one entry and that it holds the kept item's bytes.
        const QStringList entries =
            QDir(store + QStringLiteral("/Docs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(TreeFiles::read(store + QStringLiteral("/Docs/") + entries.first()),
                 TreeFiles::read(local.filePath(kept.name)));
        // The pane must show the name as the storage spells it, not as the local file did.
        QCOMPARE(itemNames(state->androidItems()), entries);
    }

    // A local name that is not UTF-8 never stands for the local file whose name really holds U+FFFD.
    void aLocalNameThatIsNotUtf8IsRefusedNotSwapped() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        QVERIFY(QDir().mkpath(phone.storagePath() + QStringLiteral("/In")));
        QVERIFY(fixture.connect(phone));
        QTemporaryDir local;
        // The byte E9 would open a three-byte sequence in UTF-8, but a full stop follows, so the
        // name cannot be decoded. Shown as text it becomes caf, U+FFFD and .txt, which is exactly
        // the real name of the file written next.
        TreeFiles::writeNamedByBytes(local.path(), "caf\xe9.txt", "latin-1");
        TreeFiles::write(local.filePath(QStringLiteral("caf\uFFFD.txt")), "a real replacement character");
        auto state = AppState::designPreview();
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/In")));
        QCoro::waitFor(state->browseMac(local.path()));
        state->selectAllVisible(BrowserSide::mac);
        QCoro::waitFor(state->transferMacToAndroid());

        QCOMPARE(state->queue().size(), 2);
        // Both rows show the same name, so the expected status is chosen by the source path, which
        // must still tell undecodable bytes from a real U+FFFD. If the two were confused, the
        // wrong contents would arrive under that name.
        for (const QueueItem& item : state->queue())
            QCOMPARE(item.status, ADBClient::hasUndecodableBytes(item.sourcePath)
                                      ? QueueItemStatus::failed(QStringLiteral(
                                            "The name \u201Ccaf\uFFFD.txt\u201D is not valid UTF-8 text, so "
                                            "it cannot be copied or opened."))
                                      : QueueItemStatus::completed());
        QCOMPARE(TreeFiles::contents(phone.storagePath() + QStringLiteral("/In")),
                 (QMap<QString, QByteArray>{{QStringLiteral("caf\uFFFD.txt"), "a real replacement character"}}));
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), local.path()}); // Qt cannot remove it
    }

    void failedCopiesLeaveTheRestRunning() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath();
        TreeFiles::write(store + QStringLiteral("/Locked/secret.txt"), "no");
        TreeFiles::write(store + QStringLiteral("/Locked/open.txt"), "yes");
        TreeFiles::write(store + QStringLiteral("/Locked/slow.bin"), TreeFiles::randomBytes(2 * 1024 * 1024));
        // The path is given as the phone sees it, below /sdcard, and not as the folder on this
        // computer.
        phone.failPath(QStringLiteral("/sdcard/Locked/secret.txt"));
        QVERIFY(fixture.connect(phone));

        QTemporaryDir local;
        auto state = AppState::designPreview();
        QCoro::waitFor(state->browseMac(local.path()));
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Locked")));
        // slow.bin is left out here, because the second half of the test needs it uncopied.
        for (const FileItem& item : state->androidItems())
            if (item.name != QLatin1String("slow.bin"))
                state->selectItem(item, BrowserSide::android);
        QCoro::waitFor(state->transferAndroidToMac());
        QCOMPARE(statusOf(*state, QStringLiteral("open.txt"))->kind, QueueItemStatus::Case::completed);
        const QueueItemStatus refused = *statusOf(*state, QStringLiteral("secret.txt"));
        QCOMPARE(refused.kind, QueueItemStatus::Case::failed);
        // The start of adb's message and its reason are checked; the wording between them is left
        // open.
        QVERIFY2(refused.message.startsWith(QStringLiteral("adb: error:")) &&
                     refused.message.contains(QStringLiteral("Permission denied")),
                 qPrintable(refused.message));
        QVERIFY(!QFileInfo::exists(local.path() + QStringLiteral("/secret.txt")));

        // Unplugged in the middle of a copy: it fails with adb's words, no partial file is left.
        for (const FileItem& item : state->androidItems())
            if (item.name == QLatin1String("slow.bin"))
                state->selectItem(item, BrowserSide::android);
        phone.setThrottle(512 * 1024);
        auto copy = state->transferAndroidToMac();
        // Waits until more than a twentieth of the 2 MiB has moved, about 105,000 bytes, so that
        // the phone disappears during the copy and not before it.
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*state, QStringLiteral("slow.bin"))->fraction > 0.05, 10000);
        phone.disconnect();
        // The task ends normally although the copy failed: the failure is reported in the row, not
        // through the awaited task.
        QCoro::waitFor(std::move(copy));
        const QueueItemStatus cut = *statusOf(*state, QStringLiteral("slow.bin"));
        QCOMPARE(cut.kind, QueueItemStatus::Case::failed);
        // The text depends on how adb notices the lost phone, so it only has to be there.
        QVERIFY(!cut.message.isEmpty());
        QVERIFY(
            !QFileInfo::exists(local.path() + QStringLiteral("/slow.bin"))); // adb removes a partial target
    }

    // Each name as the phone holds it: blanks at either end are the name's own, and a name that is
    // not UTF-8 shows with a replacement character while every other entry stays usable.
    void oddNamesAreListedAndCopiedExactly() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString odd = phone.storagePath() + QStringLiteral("/Odd");
        TreeFiles::writeNamedByBytes(odd, "caf\xe9.txt", "latin-1");
        TreeFiles::write(odd + QStringLiteral("/caf\uFFFD.txt"), "a real replacement character");
        TreeFiles::write(odd + QStringLiteral("/ lead.txt"), "lead");
        TreeFiles::write(odd + QStringLiteral("/a.txt"), "a");
        // If names were trimmed, this file and a.txt would become one, and " lead.txt" and "Music
        // " would point at paths that do not exist.
        TreeFiles::write(odd + QStringLiteral("/a.txt "), "a and a blank");
        TreeFiles::write(odd + QStringLiteral("/Music /song.mp3"), "song");
        QVERIFY(fixture.connect(phone));

        QTemporaryDir local;
        auto state = AppState::designPreview();
        QCoro::waitFor(state->browseMac(local.path()));
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Odd")));
        // "Music " is first because it is a folder, although a leading blank sorts before a
        // letter. The name with U+FFFD appears twice: entries that look alike must not be merged.
        QCOMPARE(itemNames(state->androidItems()),
                 (QStringList{QStringLiteral("Music "), QStringLiteral(" lead.txt"), QStringLiteral("a.txt"),
                              QStringLiteral("a.txt "), QStringLiteral("caf\uFFFD.txt"),
                              QStringLiteral("caf\uFFFD.txt")}));

        const QString refusal = QStringLiteral(
            "The name \u201Ccaf\uFFFD.txt\u201D is not valid UTF-8 text, so it cannot be copied or opened.");
        for (const FileItem& item : state->androidItems()) {
            if (ADBClient::hasUndecodableBytes(item.path)) {
                // Opening has no queue row to carry a failure, so the refusal appears as the phone
                // pane's browse error, in the same words the copy uses below.
                QCoro::waitFor(state->openAndroidFile(item));
                QCOMPARE(state->androidBrowseError(), std::optional(refusal));
            }
        }
        state->selectAllVisible(BrowserSide::android);
        QCoro::waitFor(state->transferAndroidToMac());
        // Counts the refusals, since the loop alone would also pass if no path were recognised as
        // undecodable.
        int failed = 0;
        for (const QueueItem& item : state->queue()) {
            if (ADBClient::hasUndecodableBytes(item.sourcePath)) {
                QCOMPARE(item.status, QueueItemStatus::failed(refusal));
                ++failed;
            } else {
                QCOMPARE(item.status, QueueItemStatus::completed());
            }
        }
        QCOMPARE(failed, 1);
        // The refused name did not stand in for the file that really holds U+FFFD.
        const QMap<QString, QByteArray> expected{
            {QStringLiteral(" lead.txt"), "lead"},
            {QStringLiteral("Music /song.mp3"), "song"},
            {QStringLiteral("a.txt"), "a"},
            {QStringLiteral("a.txt "), "a and a blank"},
            {QStringLiteral("caf\uFFFD.txt"), "a real replacement character"}};
        QCOMPARE(TreeFiles::contents(local.path()), expected);
    }

    // A push that waits behind another copy to the same place finds that copy's result there,
    // though the listing it was queued from did not show it: it replaces it as any repeat copy
    // does, so a cut keeps the earlier copy and a file never lands inside the earlier folder.
    void aPushQueuedBehindAnotherToTheSamePlace_data() {
        QTest::addColumn<bool>("firstIsFolder");
        // The message also picks the course of the test: with a text the second copy must be
        // refused with it, without one the phone is unplugged while that copy runs.
        QTest::addColumn<QString>("message"); // of the second copy; empty: it is cut mid-way
        QTest::newRow("file after file, cut") << false << QString();
        QTest::newRow("file after folder")
            << true << QStringLiteral("Cannot replace the folder \u201csame\u201d with a file.");
    }
    void aPushQueuedBehindAnotherToTheSamePlace() {
        QFETCH(bool, firstIsFolder);
        QFETCH(QString, message);
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString inbox = phone.storagePath() + QStringLiteral("/Inbox");
        QVERIFY(QDir().mkpath(inbox));
        QVERIFY(fixture.connect(phone));
        QTemporaryDir first;
        QTemporaryDir second;
        // The longer path makes "same" a folder with one file in it; otherwise "same" is itself
        // the file. Both sources hold different random bytes, so the final comparison can tell
        // whose data survived.
        TreeFiles::write(
            first.filePath(firstIsFolder ? QStringLiteral("same/inside.bin") : QStringLiteral("same")),
            TreeFiles::randomBytes(3'000'000));
        TreeFiles::write(second.filePath(QStringLiteral("same")), TreeFiles::randomBytes(3'000'000));

        auto state = AppState::designPreview();
        QCoro::waitFor(state->refreshDevice(false));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Inbox")));
        phone.setThrottle(1'000'000); // the first copy runs for seconds
        QCoro::waitFor(state->browseMac(first.path()));
        state->selectAllVisible(BrowserSide::mac);
        // Not awaited, so that the second push can be queued while this one is still running.
        auto one = state->transferMacToAndroid();
        QCOMPARE(state->activeTransferCount(), 1);
        QCoro::waitFor(state->browseMac(second.path())); // the phone listing is still the empty one
        state->selectAllVisible(BrowserSide::mac);
        auto two = state->transferMacToAndroid();
        // The newest batch stands at the front of the queue, so first() is the second copy and
        // last() the first. It waits because the running copy holds the queue.
        QCOMPARE(state->queue().first().status, QueueItemStatus::waiting());
        if (message.isEmpty()) {
            // The second copy starts only after the first has ended, so this also proves that the
            // first is in place. Beyond a fifth of 3,000,000 bytes, the cut comes well after
            // writing has begun.
            QTRY_VERIFY_WITH_TIMEOUT(state->queue().first().status.isTransferring() &&
                                         state->queue().first().status.fraction > 0.2,
                                     20000);
            phone.disconnect();
        }
        QCoro::waitFor(std::move(one));
        QCoro::waitFor(std::move(two));
        // In both rows of the data the earlier copy succeeds and the later one fails, whether it
        // was refused or cut.
        QCOMPARE(state->queue().last().status, QueueItemStatus::completed());
        const QueueItemStatus refused = state->queue().first().status;
        QCOMPARE(refused.kind, QueueItemStatus::Case::failed);
        if (!message.isEmpty())
            QCOMPARE(refused.message, message);
        // The phone's side may settle a little after the copy has ended here, hence the retry. The
        // whole folder is compared, so a partial or temporary file left beside the first copy
        // would fail as well.
        QTRY_COMPARE(TreeFiles::checksums(inbox), TreeFiles::checksums(first.path()));
    }
};

// No window is shown, so an application without a GUI is enough. It is still needed for the event
// loop on which the coroutines and the retries depend.
QTEST_GUILESS_MAIN(WindowEndToEndTest)
#include "tst_window_e2e.moc"
