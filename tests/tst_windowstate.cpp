// Device refresh, browsing both sides, opening a phone file and the new-folder alert, driven
// through a fake adb and real local folders.
#include "ADB/ADBError.h"
#include "Core/ByteCount.h"
#include "Platform/Dialogs.h"
#include "State/AppState.h"
#include "support/ItemFields.h"
#include "support/ScriptADB.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Two entries, one folder and one file. Tests that serve this text expect exactly two items, so
// the "total" line must not become a row. They write it to ls.txt in the scripted adb's folder,
// and the same two entries come back for whichever phone folder is listed from it.
const QByteArray phoneListing = "total 8\n"
                                "drwxrwx--x 4 root everybody 3488 2024-01-05 13:45 DCIM\n"
                                "-rw-rw---- 1 u0_a1 everybody 1024 2024-02-29 08:05 song.mp3\n";

// An existing file is overwritten, and the parent folder has to exist already. QVERIFY returns
// only from this helper: a failed open marks the test as failed, but the calling test goes on. The
// data reaches the disk when the QFile goes out of scope and closes.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The listing of /sdcard/Big waits for the file "release" (and fails when "fail" is there too);
// /sdcard/Small answers at once.
const QByteArray slowAndQuickFolders =
    "  *\"ls -la '/sdcard/Big/'\"*)\n"
    "    i=0; while [ ! -e \"$here/release\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
    "    if [ -e \"$here/fail\" ]; then echo 'ls: /sdcard/Big/: Permission denied' >&2; exit 1; fi\n"
    "    cat \"$here/big.txt\" ;;\n"
    "  *\"ls -la '/sdcard/Small/'\"*) cat \"$here/small.txt\" ;;\n";

// Runs a coroutine of the state to its end on the test's event loop.
template <typename Task> void finish(Task&& task) {
    // Waiting runs a nested event loop, so timers fire and background results are delivered
    // meanwhile. Forwarding keeps the caller's value category: a temporary task can be passed
    // directly, and a stored one is handed over with std::move.
    QCoro::waitFor(std::forward<Task>(task));
}

} // namespace

// Tests that need a phone put a ScriptADB in place first and then build an AppState, so the state
// is destroyed before the script it calls. The script's answers are shell case branches. Marker
// files touched in its folder change those answers in the middle of a test, and calls() tells
// which adb commands really ran. A test either waits for a coroutine with finish() or holds its
// task, so that two operations overlap.
class WindowStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other tests. Test mode moves the standard locations
    // elsewhere, so preview copies do not land in the user's real cache.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Follows a first refresh with the spinner from finding the phone to the folder listing, then
    // a second, silent one that must leave everything as it was.
    void refreshFindsPhoneAndListsSelectedShortcut() {
        ScriptADB adb(ScriptADB::connectedPhone());
        writeFile(adb.folder() + QStringLiteral("/ls.txt"), phoneListing);
        auto state = AppState::designPreview();
        // Chosen before the refresh, because the refresh lists the folder of the selected shortcut
        // once it has found the phone.
        state->setSelectedShortcutID(state->shortcuts().at(2).id); // DCIM
        QSignalSpy spinner(state.get(), &AppState::isRefreshingDeviceChanged);

        finish(state->refreshDevice(true));
        // The LL suffix is needed: 3906250 * 1024 is 4,000,000,000 bytes, which does not fit a
        // 32-bit int. The other figure comes to 999,999,488 bytes.
        QCOMPARE(state->device(), (AndroidDevice{QStringLiteral("R58M123"), QStringLiteral("Pixel 7"), true,
                                                 976562LL * 1024, 3906250LL * 1024}));
        QVERIFY(!state->deviceStatusMessage());
        QCOMPARE(state->androidCurrentPath(), QStringLiteral("/sdcard/DCIM"));
        QCOMPARE(itemNames(state->androidItems()),
                 (QStringList{QStringLiteral("DCIM"), QStringLiteral("song.mp3")}));
        // One notification for switching the spinner on and one for switching it off; a third
        // would mean that it flickered.
        QCOMPARE(spinner.count(), 2);
        QVERIFY(!state->isRefreshingDevice());
        // The command ends the path with a slash although androidCurrentPath() has none. With the
        // slash, ls -l shows what is in a folder reached through a link rather than the link
        // itself.
        QVERIFY(adb.calls().contains(QStringLiteral("-s R58M123 shell ls -la '/sdcard/DCIM/'")));

        // Steady polling: no new listing and no notification while nothing changed.
        QSignalSpy device(state.get(), &AppState::deviceChanged);
        // The first refresh has already recorded an "ls -la", so only the calls after this
        // position say anything about the second one.
        const qsizetype callsBefore = adb.calls().size();
        finish(state->refreshDevice(false));
        QCOMPARE(device.count(), 0);
        QVERIFY(!adb.calls().mid(callsBefore).join(QLatin1Char('\n')).contains(QStringLiteral("ls -la")));
    }

    // The devices branch looks for the file "unplugged" on each call, so creating and removing
    // that file pulls the cable and plugs it back in while the same state lives on.
    void unpluggedPhoneShowsPlaceholderAndComesBack() {
        ScriptADB adb(
            ScriptADB::connectedPhone("  devices) [ -e \"$here/unplugged\" ] && "
                                      "{ echo 'List of devices attached'; exit 0; }\n"
                                      "    printf 'List of devices attached\\nR58M123\\tdevice\\n' ;;"));
        writeFile(adb.folder() + QStringLiteral("/ls.txt"), phoneListing);
        auto state = AppState::designPreview();
        finish(state->refreshDevice(false));
        QVERIFY(state->device().isConnected);
        // Planted by hand: the refresh that loses the phone must clear an old browse error, since
        // the reason is then given by deviceStatusMessage() instead.
        state->setAndroidBrowseError(QStringLiteral("Connect an Android device to browse storage."));

        adb.touch(QStringLiteral("unplugged"));
        finish(state->refreshDevice(false));
        QCOMPARE(state->device(), AndroidDevice::disconnectedPlaceholder());
        QCOMPARE(state->deviceStatusMessage(), std::optional(ADBError::noDevice().description()));
        QVERIFY(state->androidItems().isEmpty());
        QVERIFY(!state->androidBrowseError());

        QFile::remove(adb.folder() + QStringLiteral("/unplugged"));
        // Even a silent refresh lists the folder again when the phone has just come back; the
        // steady polling tested above does not.
        finish(state->refreshDevice(false));
        QVERIFY(state->device().isConnected);
        QCOMPARE(state->androidItems().size(), 2);
    }

    // A refresh with the spinner that starts while another is still running must neither ask adb
    // again nor switch the spinner off under the first one.
    void spinnerGuard() {
        ScriptADB adb(
            ScriptADB::connectedPhone("  devices) sleep 0.5; printf 'List of devices attached\\n' ;;"));
        auto state = AppState::designPreview();
        // The coroutine runs at once up to its first suspension, so the spinner is already on when
        // the call returns. The task is kept to be finished further down, and the half-second
        // sleep holds it open until then.
        auto first = state->refreshDevice(true);
        QVERIFY(state->isRefreshingDevice());
        finish(state->refreshDevice(true)); // returns at once
        QVERIFY(state->isRefreshingDevice());
        finish(std::move(first));
        QVERIFY(!state->isRefreshingDevice());
        // A single "devices" call covers both refreshes: the second asked nothing, and with no
        // phone in the answer the first had nothing more to ask.
        QCOMPARE(adb.calls(), QStringList{QStringLiteral("devices")});
    }

    // A timer on the test's own thread shows whether the event loop stays alive while adb takes
    // two seconds to answer.
    void blockingWorkNeverRunsOnTheGuiThread() {
        ScriptADB adb(
            ScriptADB::connectedPhone("  devices) sleep 2; printf 'List of devices attached\\n' ;;"));
        auto state = AppState::designPreview();
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        QElapsedTimer clock;
        clock.start();
        finish(state->refreshDevice(true));
        // Makes sure that the slow script was really waited for, with 100 ms of slack; after a
        // quick return the tick count would prove nothing.
        QVERIFY(clock.elapsed() >= 1900);
        // A 50 ms timer can fire about 40 times in 2 s. Half of that is enough to pass on a busy
        // machine, while a blocked thread would give next to none.
        QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("only %1 timer ticks in 2 s").arg(ticks)));
    }

    // The numbers are the case labels of the switch in the test below, so a new row needs a new
    // case there.
    void destroyedWhileSuspended_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("refresh") << 0;
        QTest::newRow("phone listing") << 1;
        QTest::newRow("preview fetch") << 2;
        QTest::newRow("local listing") << 3;
    }
    // Starts one operation, drops its task and destroys the state. Dropping a QCoro task does not
    // stop the coroutine, so it outlives the state it was started on. There is nothing to compare
    // at the end: the test passes if the late result does no harm.
    void destroyedWhileSuspended() {
        QFETCH(int, operation);
        ScriptADB adb(
            ScriptADB::connectedPhone("  devices|*'ls -la'*|*' pull '*) sleep 0.4; "
                                      "printf 'List of devices attached\\nR58M123\\tdevice\\n' ;;"));
        auto state = AppState::designPreview();
        // Without a connected phone, the listing and the preview fetch would stop with a message
        // before reaching adb, and nothing would be left suspended.
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        const FileItem photo{QUuid::createUuid(),
                             QStringLiteral("a.jpg"),
                             QStringLiteral("/sdcard/a.jpg"),
                             false,
                             3,
                             std::nullopt,
                             std::nullopt};
        switch (operation) {
        case 0:
            state->refreshDevice(true);
            break;
        case 1:
            state->browseAndroid(QStringLiteral("/sdcard"));
            break;
        case 2:
            state->openAndroidFile(photo);
            break;
        case 3:
            state->browseMac(QDir::tempPath());
            break;
        }
        // No event loop has run since the operation began, so its result cannot have been
        // delivered yet. The wait that follows is longer than the script's 0.4 s sleep and gives
        // the result time to arrive.
        state.reset();
        QTest::qWait(700); // the background work ends and its results find no state
    }

    // Covers a folder that exists, given by a roundabout path, and then one that does not.
    void browseMacResolvesAndReportsFreeSpace() {
        QTemporaryDir home;
        writeFile(home.path() + QStringLiteral("/b.txt"), "12345");
        QDir(home.path()).mkdir(QStringLiteral("Alpha"));
        writeFile(home.path() + QStringLiteral("/.hidden"), "x");
        auto state = AppState::designPreview();
        // "/./Alpha/../" leads back to the starting folder, and macPath() must hold the short
        // form. The listing leaves out ".hidden".
        finish(state->browseMac(home.path() + QStringLiteral("/./Alpha/../")));
        QCOMPARE(state->macPath(), home.path());
        QCOMPARE(itemNames(state->macItems()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("b.txt")}));
        // The amount depends on the machine's disk, so only the ending is compared.
        QVERIFY(state->macAvailableLabel().endsWith(QStringLiteral(" available")));
        QVERIFY(!state->isLoadingMac());

        const QString missing = home.path() + QStringLiteral("/missing");
        finish(state->browseMac(missing));
        // The path changes even though the folder is missing: the pane names the folder it failed
        // to show, and the old items and free space are gone.
        QCOMPARE(state->macPath(), missing);
        QVERIFY(state->macItems().isEmpty());
        QCOMPARE(state->macBrowseError(), std::optional(QStringLiteral("Folder not found: ") + missing));
        QCOMPARE(state->macAvailableLabel(), QStringLiteral("\u2014"));
    }

    // Shortcut, search scope and search text are set beforehand to show what browsing changes: the
    // text is cleared, the scope stays, and the shortcut moves only when the new path belongs to
    // one.
    void browseAndroidResetsThePane() {
        ScriptADB adb(ScriptADB::connectedPhone());
        writeFile(adb.folder() + QStringLiteral("/ls.txt"), phoneListing);
        auto state = AppState::designPreview();
        state->setSelectedShortcutID(state->shortcuts().at(2).id);
        state->setAndroidSearchScope(AndroidSearchScope::everywhere);
        state->setAndroidSearchText(QStringLiteral("abc"));

        // Without a phone the pane is emptied with a message and no loading.
        finish(state->browseAndroid(QStringLiteral("/sdcard/")));
        QCOMPARE(state->androidBrowseError(),
                 std::optional(QStringLiteral("Connect an Android device to browse storage.")));
        QVERIFY(!state->isLoadingAndroid());
        // "/sdcard/" is the first shortcut's folder, so the selection moves there from DCIM
        // although no phone is connected.
        QCOMPARE(state->selectedShortcutID(), std::optional(state->shortcuts().first().id));
        QCOMPARE(state->androidSearchText(), QString());
        QCOMPARE(state->androidSearchScope(), AndroidSearchScope::everywhere);

        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        finish(state->browseAndroid(QStringLiteral("/sdcard/DCIM/Camera")));
        QCOMPARE(state->androidCurrentPath(), QStringLiteral("/sdcard/DCIM/Camera"));
        // The "/sdcard" part is shown as one segment, "Internal Storage", and the folders below it
        // follow under their own names.
        QCOMPARE(state->androidPathSegments(),
                 (QStringList{QStringLiteral("Internal Storage"), QStringLiteral("DCIM"),
                              QStringLiteral("Camera")}));
        QCOMPARE(state->selectedShortcutID(), std::optional(state->shortcuts().first().id)); // kept
        QVERIFY(!state->androidBrowseError());
        QCOMPARE(state->androidItems().size(), 2);
    }

    // Whichever listing ends last, the pane shows the folder that was asked for last.
    void aPaneShowsTheFolderItNames_data() {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerWithoutPhone");
        QTest::newRow("the older listing ends later") << false << false;
        QTest::newRow("the older listing fails later") << true << false;
        QTest::newRow("the newer request finds no phone") << false << true;
    }
    // The older request is held inside adb while the newer one runs to its end. The pane is
    // checked then, and again after the older one has been let go.
    void aPaneShowsTheFolderItNames() {
        QFETCH(bool, olderFails);
        QFETCH(bool, newerWithoutPhone);
        // The held listing gives up after 600 rounds of 0.05 s, about 30 s, so a test that stops
        // early does not leave the script waiting for good.
        ScriptADB adb(ScriptADB::connectedPhone(slowAndQuickFolders));
        QByteArray big = "total 8\n";
        for (int i = 0; i < 60; ++i)
            big += "-rw-rw---- 1 u0 everybody 1 2024-01-05 13:45 big" + QByteArray::number(i) + "\n";
        adb.writeFile(QStringLiteral("big.txt"), big);
        adb.writeFile(QStringLiteral("small.txt"), "-rw-rw---- 1 u0 everybody 1 2024-01-05 13:45 small\n");
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});

        auto older = state->browseAndroid(QStringLiteral("/sdcard/Big"));
        // Waits until adb has really been called for Big. Otherwise the phone could be taken away,
        // or the newer request made, before the older listing was under way.
        QTRY_VERIFY(!adb.calls().filter(QStringLiteral("/sdcard/Big/")).isEmpty());
        if (newerWithoutPhone)
            state->setDevice(AndroidDevice::disconnectedPlaceholder());
        finish(state->browseAndroid(QStringLiteral("/sdcard/Small")));
        // Run twice with the same expectations. Loading must already be over on the first run,
        // although the older listing is still waiting in adb.
        const auto check = [&] {
            QCOMPARE(state->androidCurrentPath(), QStringLiteral("/sdcard/Small"));
            QCOMPARE(itemNames(state->androidItems()),
                     newerWithoutPhone ? QStringList() : QStringList{QStringLiteral("small")});
            QCOMPARE(state->androidBrowseError(),
                     newerWithoutPhone
                         ? std::optional(QStringLiteral("Connect an Android device to browse storage."))
                         : std::nullopt);
            QVERIFY(!state->isLoadingAndroid());
        };
        check();
        // Has to come before "release": the script looks for "fail" right after it sees "release"
        // and would otherwise print the big listing.
        if (olderFails)
            adb.touch(QStringLiteral("fail"));
        adb.touch(QStringLiteral("release"));
        // Only once the older coroutine has ended has its result had its chance to overwrite the
        // pane, so the second check belongs after this line.
        finish(std::move(older));
        check();
    }

    // A refresh that finds the phone gone empties the pane; a listing still running then changes nothing.
    void aFailedRefreshOutlastsTheListingBeforeIt() {
        // The header line is printed in both cases, and the phone's line only while "unplugged" is
        // absent. An answer with the header alone means that no phone is there.
        ScriptADB adb(ScriptADB::connectedPhone(
            "  devices) printf 'List of devices attached\\n'; [ -e \"$here/unplugged\" ] || "
            "printf 'R58M123\\tdevice\\n' ;;\n" +
            slowAndQuickFolders));
        QByteArray big = "total 8\n-rw-rw---- 1 u0 everybody 1 2024-01-05 13:45 big\n";
        adb.writeFile(QStringLiteral("big.txt"), big);
        auto state = AppState::designPreview();
        finish(state->refreshDevice(false));
        QVERIFY(state->device().isConnected);

        auto listing = state->browseAndroid(QStringLiteral("/sdcard/Big"));
        // The listing must have reached adb before the phone disappears, or there would be no late
        // result to ignore.
        QTRY_VERIFY(!adb.calls().filter(QStringLiteral("/sdcard/Big/")).isEmpty());
        adb.touch(QStringLiteral("unplugged"));
        finish(state->refreshDevice(false));
        QVERIFY(!state->device().isConnected);
        adb.touch(QStringLiteral("release"));
        finish(std::move(listing));
        // "big" was delivered after the refresh had emptied the pane, and it must not fill it
        // again. The loading flag has to be off as well, though that listing was overtaken.
        QCOMPARE(state->androidItems(), QList<FileItem>());
        QVERIFY(!state->isLoadingAndroid());
    }

    void openPhoneFileUsesThePreviewCache() {
        // The call has the form "-s R58M123 pull source target", which makes $5 the local file
        // that the script must create.
        ScriptADB adb(ScriptADB::connectedPhone("  *' pull '*) echo \"copy $(date +%N)\" > \"$5\" ;;"));
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        const FileItem photo{QUuid::createUuid(),
                             QStringLiteral("a.jpg"),
                             QStringLiteral("/sdcard/DCIM/a.jpg"),
                             false,
                             3,
                             std::nullopt,
                             std::nullopt};
        finish(state->openAndroidFile(photo));
        // The phone path becomes one folder name: the leading slash goes and the others turn into
        // underscores. The copy inside that folder keeps the file's own name.
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                 QStringLiteral("/davaderoro/previews/sdcard_DCIM_a.jpg/a.jpg");
        QVERIFY(QFile::exists(expected));
        QVERIFY(!state->androidBrowseError());
        QVERIFY(!state->isOpeningAndroidFile());
        // Written under a hidden name beside the copy, then moved onto it.
        const QString cacheFolder = expected.first(expected.lastIndexOf(QLatin1Char('/')) + 1);
        QCOMPARE(adb.calls()
                     .filter(QStringLiteral("-s R58M123 pull /sdcard/DCIM/a.jpg ") + cacheFolder +
                             QLatin1Char('.'))
                     .size(),
                 1);

        // A second open replaces the copy; a folder is ignored.
        finish(state->openAndroidFile(photo));
        // A copy that is already there does not save the second pull, so a file changed on the
        // phone is fetched afresh.
        QCOMPARE(adb.calls().filter(QStringLiteral(" pull ")).size(), 2);
        FileItem folder = photo;
        folder.isDirectory = true;
        finish(state->openAndroidFile(folder));
        QCOMPARE(adb.calls().filter(QStringLiteral(" pull ")).size(), 2);

        state->setDevice(AndroidDevice::disconnectedPlaceholder());
        finish(state->openAndroidFile(photo));
        QCOMPARE(state->androidBrowseError(),
                 std::optional(QStringLiteral("Connect an Android device to open files.")));
    }

    // Opening a file never replaces the copy of another that was opened before.
    void filesWhosePathsFlattenAlikeKeepTheirCopies() {
        // The script writes the phone path, $4, into the copy, so each copy tells which file it
        // came from. Both paths flatten to "sdcard_Trip_2024_c.jpg"; in a shared folder the second
        // pull would overwrite the first, and the first comparison below would read the wrong
        // path.
        ScriptADB adb(ScriptADB::connectedPhone("  *' pull '*) printf '%s' \"$4\" > \"$5\" ;;"));
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        QStringList copies;
        for (const QString& path :
             {QStringLiteral("/sdcard/Trip_2024/c.jpg"), QStringLiteral("/sdcard/Trip/2024/c.jpg")}) {
            finish(state->openAndroidFile(
                {QUuid::createUuid(), QStringLiteral("c.jpg"), path, false, 3, std::nullopt, std::nullopt}));
            QVERIFY(!state->androidBrowseError());
            copies.append(AppState::previewCacheFolder() + QLatin1Char('/') +
                          AppState::previewFolderName(path) + QStringLiteral("/c.jpg"));
        }
        QCOMPARE(TreeFiles::read(copies[0]), QByteArray("/sdcard/Trip_2024/c.jpg"));
        QCOMPARE(TreeFiles::read(copies[1]), QByteArray("/sdcard/Trip/2024/c.jpg"));
    }

    void previewFolderNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone file") << "/sdcard/DCIM/a.jpg"
                                    << "sdcard_DCIM_a.jpg";
        // Nothing is left of such a path once it is flattened and trimmed. "root" stands in for
        // the empty name, which would put the copy straight into the cache folder.
        QTest::newRow("slashes and underscores") << "/_/__/"
                                                 << "root";
        // A folder named ".." would lead out of the cache folder. In the next row the dots are
        // harmless, because they are only part of a longer name.
        QTest::newRow("cannot climb") << "/.."
                                      << "root";
        QTest::newRow("dots inside stay") << "/sdcard/../x"
                                          << "sdcard_.._x";
        // The file's own name is the name of the copy too, so its "_" cannot stand for another path.
        QTest::newRow("underscore in the file's name") << "/sdcard/a/b_c.txt"
                                                       << "sdcard_a_b_c.txt";
    }
    void previewFolderNames() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AppState::previewFolderName(path), expected);
    }

    // A name that could stand for another phone path, or longer than the file system takes, keeps
    // one folder per phone path all the same.
    void previewFolderNamesWithADigest_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix"); // empty: the name is the flattened path itself
        // The limit counts encoded bytes, not characters: this letter takes two bytes in UTF-8, so
        // 150 characters are already too long.
        const QString cyrillic = QStringLiteral("\u0416").repeated(150); // 300 bytes
        QTest::newRow("255 bytes fit") << QStringLiteral("/") + QString(255, u'a') << QString();
        // A shortened name is 238 bytes of path, a "~" and 16 hex digits: 238 + 1 + 16 = 255.
        QTest::newRow("256 bytes do not") << QStringLiteral("/") + QString(256, u'a') << QString(238, u'a');
        // "sdcard_" takes 7 bytes and 115 letters take 230, together 237. One more letter would
        // make 239, over the 238 available, so the cut falls before it rather than inside it.
        QTest::newRow("non-Latin, cut between characters")
            << QStringLiteral("/sdcard/") + cyrillic + QStringLiteral("/a.jpg")
            << QStringLiteral("sdcard_") + cyrillic.left(115);
        // Flattened, "/sdcard/a/b/c.txt" reads the same.
        QTest::newRow("underscore in a folder's name") << "/sdcard/a_b/c.txt"
                                                       << "sdcard_a_b_c.txt";
    }
    // The digest itself is not spelled out: the test asks for its form, for the same name on a
    // second call and for a different name when the path differs.
    void previewFolderNamesWithADigest() {
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        const QString name = AppState::previewFolderName(path);
        // Measured in the encoding used on disk, since 255 bytes is the usual limit for a single
        // file name.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        // A name that changed between calls would give the same phone file a new cache folder at
        // each opening.
        QCOMPARE(AppState::previewFolderName(path), name);
        if (prefix.isEmpty()) {
            QCOMPARE(name, path.mid(1));
            return;
        }
        // The prefix is escaped because it can contain dots, which would match other characters
        // too.
        QVERIFY2(QRegularExpression(QRegularExpression::escape(prefix) + QStringLiteral("~[0-9a-f]{16}$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        // The same beginning with another end is another folder.
        QVERIFY(AppState::previewFolderName(path + QStringLiteral("x")) != name);
    }

    void openingAFileWithALongPath() {
        ScriptADB adb(ScriptADB::connectedPhone("  *' pull '*) echo copy > \"$5\" ;;"));
        auto state = AppState::designPreview();
        state->setDevice({QStringLiteral("R58M123"), QString(), true, 0, 0});
        // 90 characters of three bytes each make 270 bytes for this folder alone, so the flattened
        // name is over the limit. Creating the cache folder works only with the shortened name.
        const QString folder = QStringLiteral("/sdcard/") + QStringLiteral("\u6587\u66F8").repeated(45);
        const FileItem file{QUuid::createUuid(),
                            QStringLiteral("a.txt"),
                            folder + QStringLiteral("/a.txt"),
                            false,
                            5,
                            std::nullopt,
                            std::nullopt};
        finish(state->openAndroidFile(file));
        QVERIFY2(!state->androidBrowseError(), qPrintable(state->androidBrowseError().value_or(QString())));
        QVERIFY(QFile::exists(AppState::previewCacheFolder() + QLatin1Char('/') +
                              AppState::previewFolderName(file.path) + QStringLiteral("/a.txt")));
    }

    // Replaces the dialog with a coroutine that records what it was asked to show and gives back a
    // prepared answer, so createMacFolder() runs through without a window.
    void newFolderAlert() {
        QTemporaryDir home;
        auto state = AppState::designPreview();
        finish(state->browseMac(home.path()));
        Dialogs::TextAlert shown;
        // Button 0 is Create, the first in the list. The blanks and the line break around the name
        // must be trimmed, since the folder is expected to be called just "Holiday".
        Dialogs::TextAlertResponse answer{0, QStringLiteral("  Holiday \n")};
        // The presenter refers to the local variables shown and answer. Changing answer later
        // therefore changes the next reply without installing a new presenter.
        Dialogs::setTextAlertPresenter(
            [&](Dialogs::TextAlert alert) -> QCoro::Task<Dialogs::TextAlertResponse> {
                shown = alert;
                // A copy: GCC 12 moves from a captured variable named in co_return.
                const Dialogs::TextAlertResponse reply = answer;
                co_return reply;
            });
        finish(state->createMacFolder());
        QCOMPARE(shown.messageText, QStringLiteral("New Folder"));
        QCOMPARE(shown.informativeText, QStringLiteral("Enter a name for the new folder:"));
        QCOMPARE(shown.buttons, (QStringList{QStringLiteral("Create"), QStringLiteral("Cancel")}));
        QCOMPARE(shown.defaultText, QStringLiteral("New Folder"));
        QCOMPARE(shown.fieldSize, QSizeF(240, 24));
        QCOMPARE(itemNames(state->macItems()), QStringList{QStringLiteral("Holiday")});

        finish(state->createMacFolder()); // exists now: the file system's words, listing kept
        QVERIFY(state->macBrowseError());
        QCOMPARE(itemNames(state->macItems()), QStringList{QStringLiteral("Holiday")});

        // Clears the error left by the duplicate name, so the check at the end can tell that the
        // answers below cause none of their own.
        state->setMacBrowseError(std::nullopt);
        // Three ways of giving no name: Cancel, Create with only blanks, and -1, which is neither
        // button. None may create a folder or report an error.
        for (const Dialogs::TextAlertResponse& nothing :
             {Dialogs::TextAlertResponse{1, QStringLiteral("Other")},
              Dialogs::TextAlertResponse{0, QStringLiteral("  ")},
              Dialogs::TextAlertResponse{-1, QStringLiteral("Other")}}) {
            answer = nothing;
            finish(state->createMacFolder());
        }
        // Read from the disk rather than from the state, so a folder created without a new listing
        // would show up too.
        QCOMPARE(QDir(home.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Holiday")});
        QVERIFY(!state->macBrowseError());
        // The presenter is kept outside this test and refers to its local variables, so it must be
        // removed before they go out of scope.
        Dialogs::setTextAlertPresenter({});
    }
};

// Creates a QCoreApplication: these tests need an event loop for coroutines and timers, but no
// windows or display.
QTEST_GUILESS_MAIN(WindowStateTest)
#include "tst_windowstate.moc"
