// The whole window against the simulated phone through the real adb client: what a user does
// with the mouse, from the start-up listing to copies in both directions, in one window or in
// several, also after a window has closed.
#include "Views/IconProvider.h"
#include "Views/ViewState.h"
#include "Views/WindowGroup.h"
#include "phonesim/AdbFixture.h"
#include "support/TreeFiles.h"
#include "support/ViewHarness.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The list row of the pane with this objectName under `root` that shows `name` (a row the list
// keeps aside for reuse is hidden).
QQuickItem* rowOf(QQuickItem* root, const QString& pane, const QString& name) {
    const QList<QQuickItem*> panes = ViewHarness::allIn(root, pane);
    if (panes.isEmpty())
        return nullptr;
    for (QQuickItem* row : ViewHarness::allIn(panes.first(), QStringLiteral("fileRow"))) {
        if (row->isVisible() && row->property("name").toString() == name)
            return row;
    }
    return nullptr;
}
QQuickItem* rowOf(const ViewHarness& views, const QString& pane, const QString& name) {
    return rowOf(views.window()->contentItem(), pane, name);
}

void click(QQuickWindow* window, QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ViewState* viewStateOf(QQuickWindow* window) {
    return window->findChild<QQuickItem*>(QStringLiteral("contentView"))
        ->property("viewState")
        .value<ViewState*>();
}

// Ticks the phone row showing `name` in this window.
void tickPhoneRow(QQuickWindow* window, const QString& name) {
    QQuickItem* row = rowOf(window->contentItem(), QStringLiteral("androidFilePane"), name);
    QVERIFY2(row, qPrintable(name));
    click(window, ViewHarness::allIn(row, QStringLiteral("rowCheckbox")).value(0));
}

void pressTransferToMac(QQuickWindow* window) {
    click(window,
          ViewHarness::allIn(window->contentItem(), QStringLiteral("transferToMacButtonControl")).value(0));
}

QStringList queueNames(const AppState& state) {
    QStringList names;
    for (const QueueItem& item : state.queue())
        names.append(item.name);
    names.sort();
    return names;
}

bool allCompleted(const AppState& state) {
    return std::all_of(state.queue().cbegin(), state.queue().cend(), [](const QueueItem& item) {
        return item.status.kind == QueueItemStatus::Case::completed;
    });
}

// The windows of the application's window group, made from the real window file.
struct Windows {
    QQmlEngine engine;
    std::unique_ptr<WindowGroup> group;

    Windows() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        IconProvider::install(engine);
        group = std::make_unique<WindowGroup>(engine, nullptr);
    }
    // A new window once it is connected to the phone and shows `phoneName` and the local folder.
    QQuickWindow* open(const QString& localFolder, const QString& phoneFolder, const QString& phoneName) {
        QQuickWindow* window = group->openWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        ViewState* view = viewStateOf(window);
        // The start-up listings first, so that they cannot land after the ones asked for here.
        if (!QTest::qWaitFor([view] { return view->deviceIsConnected() && !view->isRefreshingDevice(); },
                             15000))
            return nullptr;
        view->browseMac(localFolder);
        view->browseAndroid(phoneFolder);
        const bool listed = QTest::qWaitFor(
            [&] {
                return view->macPath() == localFolder && !view->isLoadingMac() &&
                       rowOf(window->contentItem(), QStringLiteral("androidFilePane"), phoneName);
            },
            15000);
        return listed ? window : nullptr;
    }
};

} // namespace

class WindowUiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesBothWaysByMouse() {
        phonesim::AdbFixture fixture; // a private HOME: the window's first local folder
        TreeFiles::write(fixture.home() + QStringLiteral("/notes.txt"), "local notes");
        phonesim::Device& phone = fixture.addDevice({QStringLiteral("Pixel 8"), {}, 32'000'000'000, {}, 0});
        TreeFiles::write(phone.storagePath() + QStringLiteral("/photo.jpg"), "jpeg bytes");
        TreeFiles::write(phone.storagePath() + QStringLiteral("/Download/b.pdf"), "pdf");
        QVERIFY(fixture.connect(phone));

        ViewHarness views;
        QQuickItem* root = views.show(QStringLiteral("ContentView { }"));
        QVERIFY(root);
        auto* view = root->property("viewState").value<ViewState*>();
        QVERIFY(view);

        // Start-up: the phone is found and both panes list their folders.
        QTRY_VERIFY_WITH_TIMEOUT(view->deviceIsConnected(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("photo.jpg")),
                                 10000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("notes.txt")));

        // Phone to computer: tick the photo, press the right-pointing button.
        QQuickItem* photo = rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("photo.jpg"));
        click(views.window(), views.all(QStringLiteral("rowCheckbox"), photo).value(0));
        QTRY_VERIFY(view->androidHasSelection());
        click(views.window(), views.all(QStringLiteral("transferToMacButtonControl")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(contents(fixture.home() + QStringLiteral("/photo.jpg")),
                                  QByteArray("jpeg bytes"), 15000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("photo.jpg")));
        QTRY_COMPARE(views.all(QStringLiteral("queueProgressLabel")).value(0)->property("text").toString(),
                     QStringLiteral("Done"));

        // Computer to phone: tick the notes and press the left-pointing button.
        QQuickItem* notes = rowOf(views, QStringLiteral("macFilePane"), QStringLiteral("notes.txt"));
        click(views.window(), views.all(QStringLiteral("rowCheckbox"), notes).value(0));
        QTRY_VERIFY(view->macHasSelection());
        click(views.window(), views.all(QStringLiteral("transferToAndroidButtonControl")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(contents(phone.storagePath() + QStringLiteral("/notes.txt")),
                                  QByteArray("local notes"), 15000);
        QTRY_VERIFY(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("notes.txt")));

        // A double click on a phone folder opens it.
        QQuickItem* download = rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("Download"));
        QVERIFY(download);
        const QPointF centre = download->mapToScene(QPointF(download->width() / 2, download->height() / 2));
        QTest::mouseDClick(views.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(view->androidCurrentPath(), QStringLiteral("/sdcard/Download"));
        QTRY_VERIFY(rowOf(views, QStringLiteral("androidFilePane"), QStringLiteral("b.pdf")));
    }

    // Two windows copy at once, each through its own queue into its own folder; neither touches
    // the other's selection, queue or panes.
    void twoWindowsCopyAtOnceOnTheirOwn() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath() + QStringLiteral("/Share");
        TreeFiles::write(store + QStringLiteral("/one.bin"), TreeFiles::randomBytes(3 * 1024 * 1024));
        TreeFiles::write(store + QStringLiteral("/two.bin"), TreeFiles::randomBytes(3 * 1024 * 1024));
        TreeFiles::write(store + QStringLiteral("/a.txt"), "for the first window");
        TreeFiles::write(store + QStringLiteral("/b.txt"), "for the second window");
        QVERIFY(fixture.connect(phone));
        QTemporaryDir localOne;
        QTemporaryDir localTwo;

        Windows windows;
        QQuickWindow* first =
            windows.open(localOne.path(), QStringLiteral("/sdcard/Share"), QStringLiteral("one.bin"));
        QVERIFY(first);
        QQuickWindow* second =
            windows.open(localTwo.path(), QStringLiteral("/sdcard/Share"), QStringLiteral("two.bin"));
        QVERIFY(second);
        AppState& one = *viewStateOf(first)->appState();
        AppState& two = *viewStateOf(second)->appState();

        // The second window ticks b.txt first; the first window's clicks leave it alone.
        tickPhoneRow(second, QStringLiteral("b.txt"));
        QTRY_COMPARE(two.androidSelectedIDs().size(), 1);
        phone.setThrottle(1024 * 1024); // slow enough for the copies to overlap
        tickPhoneRow(first, QStringLiteral("one.bin"));
        tickPhoneRow(first, QStringLiteral("a.txt"));
        QTRY_COMPARE(one.androidSelectedIDs().size(), 2);
        pressTransferToMac(first);
        QCOMPARE(queueNames(one), (QStringList{QStringLiteral("a.txt"), QStringLiteral("one.bin")}));
        QCOMPARE(two.androidSelectedIDs().size(), 1);
        QVERIFY(two.queue().isEmpty());

        tickPhoneRow(second, QStringLiteral("two.bin"));
        QTRY_COMPARE(two.androidSelectedIDs().size(), 2);
        pressTransferToMac(second);
        QCOMPARE(queueNames(two), (QStringList{QStringLiteral("b.txt"), QStringLiteral("two.bin")}));
        // Both queues run at the same time.
        QVERIFY(one.activeTransferCount() > 0);
        QVERIFY(two.activeTransferCount() > 0);
        QCOMPARE(queueNames(one), (QStringList{QStringLiteral("a.txt"), QStringLiteral("one.bin")}));

        QTRY_VERIFY_WITH_TIMEOUT(allCompleted(one) && allCompleted(two), 30000);
        phone.setThrottle(0);
        const QMap<QString, QByteArray> phoneFiles = TreeFiles::contents(store);
        QCOMPARE(TreeFiles::contents(localOne.path()),
                 (QMap<QString, QByteArray>{
                     {QStringLiteral("a.txt"), phoneFiles.value(QStringLiteral("a.txt"))},
                     {QStringLiteral("one.bin"), phoneFiles.value(QStringLiteral("one.bin"))}}));
        QCOMPARE(TreeFiles::contents(localTwo.path()),
                 (QMap<QString, QByteArray>{
                     {QStringLiteral("b.txt"), phoneFiles.value(QStringLiteral("b.txt"))},
                     {QStringLiteral("two.bin"), phoneFiles.value(QStringLiteral("two.bin"))}}));
        // Each local pane shows its own folder.
        QTRY_VERIFY(rowOf(first->contentItem(), QStringLiteral("macFilePane"), QStringLiteral("one.bin")));
        QVERIFY(!rowOf(first->contentItem(), QStringLiteral("macFilePane"), QStringLiteral("two.bin")));
        QTRY_VERIFY(rowOf(second->contentItem(), QStringLiteral("macFilePane"), QStringLiteral("two.bin")));
        QVERIFY(!rowOf(second->contentItem(), QStringLiteral("macFilePane"), QStringLiteral("one.bin")));
    }

    // The last window closes while its queue runs: the running copies and the waiting ones are
    // all copied whole, the window's state is released when its queue has ended, and only then
    // does the application's event loop end.
    void aClosedWindowsQueueRunsToItsEndBeforeTheProcessEnds() {
        phonesim::AdbFixture fixture;
        phonesim::Device& phone = fixture.addDevice();
        const QString store = phone.storagePath() + QStringLiteral("/Batch");
        for (int i = 1; i <= 5; ++i)
            TreeFiles::write(store + QStringLiteral("/c%1.bin").arg(i), TreeFiles::randomBytes(700 * 1024));
        QVERIFY(fixture.connect(phone));
        QTemporaryDir local;

        Windows windows;
        QQuickWindow* window =
            windows.open(local.path(), QStringLiteral("/sdcard/Batch"), QStringLiteral("c5.bin"));
        QVERIFY(window);
        ViewState* view = viewStateOf(window);
        view->selectAllVisible(ViewState::Android);
        phone.setThrottle(1024 * 1024);
        pressTransferToMac(window);
        QCOMPARE(view->activeTransferCount(), 3);
        QCOMPARE(view->waitingCount(), 2);

        const QPointer<QQuickWindow> closedWindow(window);
        const QPointer<AppState> state(view->appState());
        QTimer::singleShot(0, window, [window] { window->close(); });
        QTimer tooLong;
        tooLong.setSingleShot(true);
        connect(&tooLong, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        tooLong.start(60000);
        QCOMPARE(QCoreApplication::exec(), 0);
        phone.setThrottle(0);

        QCOMPARE(TreeFiles::contents(local.path()), TreeFiles::contents(store));
        QVERIFY(!closedWindow);
        QTRY_VERIFY(!state);
    }
};

QTEST_MAIN(WindowUiTest)
#include "tst_window_ui.moc"
