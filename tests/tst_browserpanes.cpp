// The dual browser's wiring: what each pane hands the file pane, which callbacks move the keyboard
// side, Back and Refresh around a device-wide search, the transfer buttons and the shortcuts.
#include "Platform/Dialogs.h"
#include "Views/BrowserPaths.h"
#include "Views/ViewState.h"
#include "support/RecordingDesktopServices.h"
#include "support/ViewHarness.h"

#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These three texts differ by the operation that was tried without a phone, so a test that reads
// androidBrowseError can tell whether a callback went on to search, to browse or to open.
const QString connectToSearch = QStringLiteral("Connect an Android device to search.");
const QString connectToBrowse = QStringLiteral("Connect an Android device to browse storage.");
const QString connectToOpen = QStringLiteral("Connect an Android device to open files.");

// Each call makes a fresh id, so two entries with the same folder and name are still different
// items; keep the returned value to compare selections with. The folder must come without a
// trailing slash: "/sdcard" and "a.jpg" give "/sdcard/a.jpg".
FileItem item(const QString& folder, const QString& name, bool isDirectory = false) {
    FileItem result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.path = folder + QLatin1Char('/') + name;
    result.isDirectory = isDirectory;
    // A folder keeps the default size of FileItem.
    if (!isDirectory)
        result.sizeBytes = 100;
    return result;
}

// The device for the connected rows of transferButtons(); the other rows use
// AndroidDevice::disconnectedPlaceholder().
AndroidDevice connectedPhone() {
    return AndroidDevice{QStringLiteral("SER1"), QStringLiteral("Pixel"), true, 0, 0};
}

// Shown around the dual browser: a focused item that counts the key presses (modifier keys
// aside) that get past the shortcuts, a text field and a popup to move the focus into.
const char* const browserQml = R"(
Item {
    property alias viewState: browser.viewState
    DualBrowserView { id: browser; objectName: "browser"; anchors.fill: parent }
    Item {
        objectName: "keySink"; focus: true
        property int presses: 0
        Keys.onPressed: event => {
            if (event.key < Qt.Key_Shift || event.key > Qt.Key_Alt)
                presses++
        }
    }
    TextField { objectName: "field"; width: 100 }
    Popup { objectName: "menu"; focus: true; width: 50; height: 50 }
}
)";

} // namespace

// Qt Test runs init() and cleanup() around every test function and every row of its _data table,
// so each row gets a new scene, a new state and an empty Mac folder. Most tests write the state
// directly, trigger a pane callback or a key, and read the result back from the state or from the
// pane's properties. No real phone is involved, which makes the "Connect an Android device" errors
// a usable trace of what was attempted.
class BrowserPanesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewHarness> m_views;
    // The scene in m_views reads this object. Members are destroyed in reverse order of
    // declaration, which would free the state first, so cleanup() releases both by hand in the
    // order the scene needs.
    std::unique_ptr<ViewState> m_view;
    // Borrowed from m_view, so it is valid just as long as m_view is.
    AppState* m_state = nullptr;
    // Both panes belong to the loaded QML scene. A test that loads another scene must look them up
    // again before using them.
    QQuickItem* m_android = nullptr;
    QQuickItem* m_mac = nullptr;
    std::unique_ptr<QTemporaryDir> m_macFolder;

    // The pane's callbacks are properties that hold JavaScript functions, not invokable methods,
    // so the property is read as a QJSValue and called. A misspelled or unset action fails the
    // test here by name.
    QJSValue call(QQuickItem* pane, const char* action, const QJSValueList& args = {}) {
        QJSValue function = pane->property(action).value<QJSValue>();
        if (!function.isCallable()) {
            // QVERIFY returns without a value, which does not fit a function with a result, so the
            // failure is recorded directly. That does not leave the test function: the caller goes
            // on with an undefined value.
            QTest::qFail(qPrintable(QStringLiteral("%1 is not a function").arg(QLatin1String(action))),
                         __FILE__, __LINE__);
            return {};
        }
        return function.call(args);
    }

    // The item as the file pane hands it to its callbacks.
    QJSValue jsItem(const FileItem& fileItem) {
        // A QVariantMap becomes a plain JavaScript object, so the callbacks can read its entries
        // as properties. The id travels as text, since a QUuid is not a JavaScript type.
        return m_views->engine().toScriptValue(
            QVariantMap{{QStringLiteral("itemId"), fileItem.id.toString()},
                        {QStringLiteral("name"), fileItem.name},
                        {QStringLiteral("path"), fileItem.path},
                        {QStringLiteral("isDirectory"), fileItem.isDirectory}});
    }

    // Anything other than ViewState::Mac gives the Android pane.
    QQuickItem* pane(int side) const { return side == ViewState::Mac ? m_mac : m_android; }
    QQuickItem* find(const char* name) const { return m_views->find(QLatin1String(name)); }

    // Runs the event loop until the listing is over. On a timeout the macro returns from this
    // helper, not from the test that called it.
    void waitForMacListing() { QTRY_VERIFY(!m_state->isLoadingMac()); }

    // The key goes to the window rather than to an item, so it takes the usual way: past the
    // shortcuts and then to whatever holds the focus.
    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(m_views->window(), key, modifiers);
    }

private Q_SLOTS:
    // Each row is a path and where Back leads from it. Blanks around the path and doubled or
    // trailing slashes do not count, and a path with nothing useful above it leads to /sdcard, so
    // the result is never empty.
    void parentAndroidPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("storage") << "/sdcard"
                                 << "/sdcard";
        QTest::newRow("storage, trailing slash") << "/sdcard/"
                                                 << "/sdcard";
        QTest::newRow("storage by its long name") << "/storage/emulated/0"
                                                  << "/sdcard";
        QTest::newRow("long name, trailing slash") << "/storage/emulated/0/"
                                                   << "/sdcard";
        QTest::newRow("two levels down") << "/sdcard/DCIM/Camera"
                                         << "/sdcard/DCIM";
        QTest::newRow("one level down") << "/sdcard/DCIM"
                                        << "/sdcard";
        // The long name turns into /sdcard when it is the path itself, not when it is the parent.
        // Going up twice from here gives "/storage/emulated/0" and then "/sdcard".
        QTest::newRow("below the long name") << "/storage/emulated/0/Music"
                                             << "/storage/emulated/0";
        QTest::newRow("above the long name") << "/storage/emulated"
                                             << "/storage";
        // The parent in the file system would be "/", but a path of one piece goes to /sdcard
        // instead, so Back does not end at the root.
        QTest::newRow("one piece") << "/storage"
                                   << "/sdcard";
        QTest::newRow("root") << "/"
                              << "/sdcard";
        QTest::newRow("empty") << ""
                               << "/sdcard";
        QTest::newRow("blank") << " \t\n"
                               << "/sdcard";
        QTest::newRow("doubled slash") << "/sdcard//Download/a"
                                       << "/sdcard/Download";
        QTest::newRow("spaces around") << "  /sdcard/Music  "
                                       << "/sdcard";
        QTest::newRow("no case folding") << "/SDCARD/Music"
                                         << "/SDCARD";
    }
    // The path logic needs neither a pane nor a phone, so it is called directly.
    void parentAndroidPath() {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(BrowserPaths::parentAndroidPath(path), parent);
    }

    // A QVERIFY that fails here returns early and Qt Test then skips the test function, so the
    // tests can use the members without checking them again.
    void init() {
        m_macFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_macFolder->isValid());
        m_views = std::make_unique<ViewHarness>();
        m_view = std::make_unique<ViewState>();
        m_state = m_view->appState();
        // Set before the scene is shown, so the Mac pane starts on the temporary folder.
        m_state->setMacPath(m_macFolder->path());
        QQuickItem* root = m_views->show(QLatin1String(browserQml),
                                         {{QStringLiteral("viewState"), QVariant::fromValue(m_view.get())}});
        QVERIFY(root);
        m_android = find("androidFilePane");
        m_mac = find("macFilePane");
        QVERIFY(m_android && m_mac);
        // Keyboard focus inside a Qt Quick scene depends on the window being active. The request
        // is asynchronous, hence the wait before an item is given the focus.
        m_views->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_views->window()));
        // With the focus here, a key that no shortcut takes is counted by the sink. Tests about
        // fields and popups move the focus away themselves.
        find("keySink")->forceActiveFocus();
    }

    // A listing started by the test may still be running and would report to a state that is about
    // to go, so it is waited for first. The pointer is null when init() stopped before creating
    // the state.
    void cleanup() {
        if (m_state)
            QTRY_VERIFY(!m_state->isLoadingMac());
        // The scene goes before the state it is bound to, and the borrowed pointer is cleared
        // along with its owner.
        m_views.reset();
        m_view.reset();
        m_state = nullptr;
    }

    // Covers what does not depend on a listing, a selection or an error: titles, models, context
    // menus and the set of tools.
    void fixedFields() {
        QCOMPARE(m_android->property("title").toString(), QStringLiteral("Android Device"));
        QCOMPARE(m_mac->property("title").toString(), QStringLiteral("Mac"));
        // The pointers are compared, so each pane must show the very model object of its side, not
        // one with equal contents.
        QCOMPARE(m_android->property("items").value<QObject*>(), m_view->androidItems());
        QCOMPARE(m_mac->property("items").value<QObject*>(), m_view->macItems());
        // The Mac pane shows its path as it is, while the phone pane shows a breadcrumb; see
        // androidTexts().
        QCOMPARE(m_mac->property("pathLabel").toString(), m_state->macPath());
        QCOMPARE(m_android->property("showsOpenContextMenu").toBool(), true);
        QCOMPARE(m_android->property("showsMacContextMenu").toBool(), false);
        QCOMPARE(m_mac->property("showsOpenContextMenu").toBool(), false);
        QCOMPARE(m_mac->property("showsMacContextMenu").toBool(), true);

        // The tools each side has; the phone has no folder chooser, new folder or home.
        QCOMPARE(m_android->property("hasSearchText").toBool(), true);
        QCOMPARE(m_android->property("hasSearchScope").toBool(), true);
        QCOMPARE(m_mac->property("hasSearchText").toBool(), false);
        QCOMPARE(m_mac->property("hasSearchScope").toBool(), false);
        QCOMPARE(m_android->property("hasViewMode").toBool(), true);
        QCOMPARE(m_mac->property("hasViewMode").toBool(), true);
        // A tool is absent when its property holds nothing that can be called. The name doubles as
        // the failure message, to show which of the three was found.
        for (const char* absent : {"chooseFolderAction", "newFolderAction", "homeAction"})
            QVERIFY2(!m_android->property(absent).value<QJSValue>().isCallable(), absent);
        // The Mac pane has no search, so it gets nothing to clear one with.
        QVERIFY(!m_mac->property("clearSearchAction").value<QJSValue>().isCallable());

        // The token must reach the phone pane alone. The 3 is chosen to differ from the 0 that the
        // Mac pane keeps.
        m_state->setAndroidSearchFocusToken(3);
        QCOMPARE(m_android->property("focusSearchToken").toDouble(), 3.0);
        QCOMPARE(m_mac->property("focusSearchToken").toDouble(), 0.0);
    }

    // Several states can hold at once but the footer has room for one text, so the rows fix who
    // wins: loading over an error, searching over opening, opening over an error. With none of
    // them the statistics show.
    void androidTexts_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("footer"); // empty: the footer statistics
        QTest::addColumn<QString>("pathLabel");
        // The label joins the two path segments that androidTexts() sets with a space, a single
        // right angle quote and a space.
        const QString breadcrumb = QStringLiteral("Internal Storage \u203A DCIM");
        const int here = ViewState::ThisFolder;
        const int everywhere = ViewState::Everywhere;
        QTest::newRow("idle") << false << false << false << "" << here << ""
                              << "" << breadcrumb;
        QTest::newRow("error") << false << false << false << "Boom" << here << ""
                               << "Boom" << breadcrumb;
        QTest::newRow("loading before an error") << true << false << false << "Boom" << here << ""
                                                 << "Loading\u2026" << breadcrumb;
        QTest::newRow("searching before opening") << false << true << true << "" << here << ""
                                                  << "Searching device\u2026" << breadcrumb;
        QTest::newRow("opening before an error") << false << false << true << "Boom" << here << ""
                                                 << "Opening\u2026" << breadcrumb;
        // One character is too short to search for, yet the pane already counts as showing search
        // results: the hint and the changed label come together.
        QTest::newRow("one character everywhere") << false << false << false << "" << everywhere << "a"
                                                  << "Type at least 2 characters"
                                                  << "Search results";
        // Two blanks would be long enough by length, but blank text is no search at all, so
        // neither the hint nor the search label appears.
        QTest::newRow("blank everywhere") << false << false << false << "" << everywhere << "  "
                                          << "" << breadcrumb;
        // The same single character in folder scope is a filter, which has no minimum length and
        // keeps the breadcrumb.
        QTest::newRow("filter in this folder") << false << false << false << "" << here << "a"
                                               << "" << breadcrumb;
    }
    void androidTexts() {
        QFETCH(bool, loading);
        QFETCH(bool, searching);
        QFETCH(bool, opening);
        QFETCH(QString, error);
        QFETCH(int, scope);
        QFETCH(QString, searchText);
        QFETCH(QString, footer);
        QFETCH(QString, pathLabel);
        // Two files with none selected, which is what makes the leading footer text the same for
        // every row.
        m_state->setAndroidItems({item(QStringLiteral("/sdcard/DCIM"), QStringLiteral("a.jpg")),
                                  item(QStringLiteral("/sdcard/DCIM"), QStringLiteral("b.jpg"))});
        m_state->setAndroidPathSegments({QStringLiteral("Internal Storage"), QStringLiteral("DCIM")});
        m_view->setAndroidSearchScope(scope);
        m_state->setAndroidSearchText(searchText);
        m_state->setIsLoadingAndroid(loading);
        m_state->setIsSearchingAndroid(searching);
        m_state->setIsOpeningAndroidFile(opening);
        // Set last because a change of search text or scope can write this error itself when no
        // phone is connected, and that would replace the row's value.
        m_state->setAndroidBrowseError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));

        // For an empty expectation the footer is compared with the state's own statistics, so this
        // checks that the text is passed on and not how it is worded.
        QCOMPARE(m_android->property("footerTrailing").toString(),
                 footer.isEmpty() ? m_state->androidFooterStats() : footer);
        QCOMPARE(m_android->property("pathLabel").toString(), pathLabel);
        // Search hits can lie in different folders, so their rows need a location; in a folder
        // listing it would be the same for each.
        QCOMPARE(m_android->property("showsItemLocation").toBool(), pathLabel == u"Search results");
        QCOMPARE(m_android->property("footerLeading").toString(), QStringLiteral("Nothing selected"));
        // A single indicator stands for all three kinds of work.
        QCOMPARE(find("androidBusyIndicator")->isVisible(), loading || searching || opening);
    }

    // The same order as on the phone side: loading hides an error, and an error hides the free
    // space.
    void macTexts_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("footer");
        QTest::newRow("idle") << false << ""
                              << "12 GB available";
        QTest::newRow("error") << false << "Folder not found: /x"
                               << "Folder not found: /x";
        QTest::newRow("loading before an error") << true << "Folder not found: /x"
                                                 << "Loading\u2026";
    }
    // The values are written to the state by hand, so no folder is listed and notes.txt need not
    // exist on disk.
    void macTexts() {
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(QString, footer);
        const FileItem notes = item(m_macFolder->path(), QStringLiteral("notes.txt"));
        m_state->setMacItems({notes});
        // One selected entry, so that the leading text shows a count here where androidTexts()
        // shows the empty case.
        m_state->setMacSelectedIDs({notes.id});
        m_state->setMacAvailableLabel(QStringLiteral("12 GB available"));
        m_state->setMacBrowseError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        m_state->setIsLoadingMac(loading);
        QCOMPARE(m_mac->property("footerTrailing").toString(), footer);
        QCOMPARE(m_mac->property("footerLeading").toString(), QStringLiteral("1 selected"));
        QCOMPARE(find("macBusyIndicator")->isVisible(), loading);
        // The flag was set by hand and no listing will clear it, so without this cleanup() would
        // wait for one that never ends.
        m_state->setIsLoadingMac(false);
    }

    // Every callback runs with the other side focused; only those acting on items or reporting a
    // click move the keyboard side.
    void focusClaims_data() {
        // Makes 18 rows: seven actions for each side, then one more for the phone and three more
        // for the Mac.
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("claims");
        for (int side : {int(ViewState::Android), int(ViewState::Mac)}) {
            const char* name = side == ViewState::Mac ? "mac" : "android";
            // These three receive an item. The loops put side and action into the row's name, as
            // in "android toggleAction".
            for (const char* action : {"toggleAction", "selectAction", "openAction"})
                QTest::addRow("%s %s", name, action) << side << action << true;
            for (const char* action : {"toggleSelectAllAction", "focusAction"})
                QTest::addRow("%s %s", name, action) << side << action << true;
            // Navigation is not a claim: Back in one pane leaves Ctrl+A and Escape with the other.
            for (const char* action : {"backAction", "refreshAction"})
                QTest::addRow("%s %s", name, action) << side << action << false;
        }
        QTest::newRow("android clearSearchAction") << int(ViewState::Android) << "clearSearchAction" << false;
        for (const char* action : {"homeAction", "chooseFolderAction", "newFolderAction"})
            QTest::addRow("mac %s", action) << int(ViewState::Mac) << action << false;
    }
    void focusClaims() {
        QFETCH(int, side);
        QFETCH(QString, action);
        QFETCH(bool, claims);
        // Takes the place of the desktop while it is in scope, so the chooser request of
        // chooseFolderAction is recorded instead of opening a dialog. It has to outlive the event
        // processing below, where that request arrives.
        RecordingDesktopServices desktop;
        // Answers a text alert at once with a default response, so no row waits for a person to
        // type. The lambda captures nothing, so the coroutine does not depend on how long the
        // lambda lives.
        Dialogs::setTextAlertPresenter([](Dialogs::TextAlert) -> QCoro::Task<Dialogs::TextAlertResponse> {
            co_return Dialogs::TextAlertResponse{};
        });
        const FileItem phoneFile = item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg"));
        const FileItem macFile = item(m_macFolder->path(), QStringLiteral("notes.txt"));
        m_state->setAndroidItems({phoneFile});
        m_state->setMacItems({macFile});
        // Every action gets the item, including those that take none; JavaScript ignores surplus
        // arguments.
        const QJSValueList args{jsItem(side == ViewState::Mac ? macFile : phoneFile)};
        const int other = side == ViewState::Mac ? ViewState::Android : ViewState::Mac;

        // Starting from the opposite side makes a claim visible: with the side already right, a
        // callback that forgot to claim would pass as well.
        m_view->setFocusedBrowserSide(other);
        call(pane(side), qPrintable(action), args);
        QCOMPARE(m_view->focusedBrowserSide(), claims ? side : other);
        waitForMacListing();

        // A claim of the side already focused writes nothing.
        m_view->setFocusedBrowserSide(side);
        // Created after the side is set, so that it counts what the callback does and not the
        // setup.
        QSignalSpy changed(m_view.get(), &ViewState::focusedBrowserSideChanged);
        call(pane(side), qPrintable(action), args);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_view->focusedBrowserSide(), side);
        // The folder chooser is asked for after the click returns.
        QCoreApplication::processEvents();
        waitForMacListing();
        // The presenter is set through a static function and would stay in place for the tests
        // that follow.
        Dialogs::setTextAlertPresenter({});
    }

    // Follows one selection through the callbacks, each step starting from what the one before
    // left.
    void selectionCallbacks() {
        const FileItem a = item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg"));
        const FileItem b = item(QStringLiteral("/sdcard"), QStringLiteral("b.jpg"));
        m_state->setAndroidItems({a, b});
        call(m_android, "selectAction", {jsItem(a)});
        // Selecting adds to what is there: a and then b leaves both selected.
        call(m_android, "selectAction", {jsItem(b)});
        QCOMPARE(m_state->androidSelectedIDs(), (QSet<QUuid>{a.id, b.id}));
        call(m_android, "toggleAction", {jsItem(a)});
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{b.id});
        // With one of two selected, toggling everything completes the selection. It clears when
        // all are already selected, as the single Mac file shows below.
        call(m_android, "toggleSelectAllAction");
        QCOMPARE(m_state->androidSelectedIDs(), (QSet<QUuid>{a.id, b.id}));
        QCOMPARE(m_android->property("footerLeading").toString(), QStringLiteral("2 files selected"));

        const FileItem c = item(m_macFolder->path(), QStringLiteral("c.txt"));
        m_state->setMacItems({c});
        call(m_mac, "toggleAction", {jsItem(c)});
        QCOMPARE(m_state->macSelectedIDs(), QSet<QUuid>{c.id});
        // c.txt is the only entry and was just selected, so everything is selected and the toggle
        // empties it.
        call(m_mac, "toggleSelectAllAction");
        QVERIFY(m_state->macSelectedIDs().isEmpty());
    }

    // With no phone both ways end in an error, and its text shows which was taken. Browsing moves
    // the path before it finds no device; opening a file leaves it alone.
    void androidOpen_data() {
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("currentPath");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder is browsed") << true << "/sdcard/DCIM" << connectToBrowse;
        QTest::newRow("file is opened") << false << "/sdcard" << connectToOpen;
    }
    void androidOpen() {
        QFETCH(bool, isDirectory);
        QFETCH(QString, currentPath);
        QFETCH(QString, error);
        // Both rows use the name DCIM, so the directory flag alone decides what happens.
        const FileItem entry = item(QStringLiteral("/sdcard"), QStringLiteral("DCIM"), isDirectory);
        m_state->setAndroidItems({entry});
        call(m_android, "openAction", {jsItem(entry)});
        // No starting path is set, so the file row relies on a new state beginning at /sdcard.
        QCOMPARE(m_state->androidCurrentPath(), currentPath);
        QCOMPARE(m_state->androidBrowseError(), std::optional<QString>(error));
    }

    // Opening a file must claim the Mac side without moving or listing the pane, while opening a
    // folder moves it.
    void macOpen() {
        QVERIFY(QDir(m_macFolder->path()).mkdir(QStringLiteral("Sub")));
        const FileItem folder = item(m_macFolder->path(), QStringLiteral("Sub"), true);
        const FileItem file = item(m_macFolder->path(), QStringLiteral("notes.txt"));
        m_state->setMacItems({folder, file});
        m_view->setFocusedBrowserSide(ViewState::Android);

        // A listing changes the loading flag, so a count of zero shows that none was started, not
        // even one that is already over.
        QSignalSpy listed(m_state, &AppState::isLoadingMacChanged);
        call(m_mac, "openAction", {jsItem(file)});
        QCOMPARE(m_view->focusedBrowserSide(), int(ViewState::Mac));
        QCOMPARE(m_state->macPath(), m_macFolder->path());
        QCOMPARE(listed.size(), 0);

        // The new path is there as soon as the call returns; the listing behind it finishes later.
        call(m_mac, "openAction", {jsItem(folder)});
        QCOMPARE(m_state->macPath(), folder.path);
        waitForMacListing();
    }

    // Back and Refresh of the phone pane, in and out of a device-wide search (no phone, so each
    // outcome shows in the path, the search text and the error).
    void androidBackAndRefresh_data() {
        // The path, the text left in the field and the error together tell the outcomes apart. An
        // empty error means that the phone was not asked for anything.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("searchTextAfter");
        QTest::addColumn<QString>("error");
        const int here = ViewState::ThisFolder;
        const int everywhere = ViewState::Everywhere;
        const QString dcim = QStringLiteral("/sdcard/DCIM/Camera");
        // Text too short to be searched for still counts as being in a search, so Back clears it
        // and stays in the folder. It takes a second Back to go up.
        QTest::newRow("back leaves a one-character search") << "backAction" << everywhere << "a" << dcim << ""
                                                            << "";
        QTest::newRow("back leaves a search") << "backAction" << everywhere << "cat" << dcim << ""
                                              << "";
        // Blank text is not a search that could be left, so Back goes up from Camera to DCIM,
        // clearing the blanks and trying to list the parent.
        QTest::newRow("back with a blank search goes up") << "backAction" << everywhere << "  "
                                                          << "/sdcard/DCIM"
                                                          << "" << connectToBrowse;
        // A filter belongs to the folder it was typed in: Back goes up at once and drops it.
        QTest::newRow("back with a folder filter goes up") << "backAction" << here << "cat"
                                                           << "/sdcard/DCIM"
                                                           << "" << connectToBrowse;
        // Refresh repeats the search and keeps its text, which the search error shows; a refresh
        // of the folder would leave the browse error.
        QTest::newRow("refresh searches again")
            << "refreshAction" << everywhere << "cat" << dcim << "cat" << connectToSearch;
        // The folder is listed again without the filter, so the text is gone although the path
        // stays.
        QTest::newRow("refresh with a folder filter lists the folder")
            << "refreshAction" << here << "cat" << dcim << "" << connectToBrowse;
    }
    void androidBackAndRefresh() {
        QFETCH(QString, action);
        QFETCH(int, scope);
        QFETCH(QString, searchText);
        QFETCH(QString, path);
        QFETCH(QString, searchTextAfter);
        QFETCH(QString, error);
        const FileItem photo = item(QStringLiteral("/sdcard/DCIM/Camera"), QStringLiteral("cat.jpg"));
        m_state->setAndroidCurrentPath(QStringLiteral("/sdcard/DCIM/Camera"));
        m_state->setAndroidItems({photo});
        m_view->setAndroidSearchScope(scope);
        m_state->setAndroidSearchText(searchText);
        // Under the everywhere scope, setting "cat" has already reported the missing phone.
        // Cleared here, an error found after the call must come from the action itself.
        m_state->setAndroidBrowseError(std::nullopt);
        // Puts the keyboard on the Mac side, so the last check can show that neither Back nor
        // Refresh takes it.
        m_view->setFocusedBrowserSide(ViewState::Mac);

        call(m_android, qPrintable(action));
        QCOMPARE(m_state->androidCurrentPath(), path);
        QCOMPARE(m_state->androidSearchText(), searchTextAfter);
        // No error compares as empty text, the way the table writes it.
        QCOMPARE(m_state->androidBrowseError().value_or(QString()), error);
        QCOMPARE(m_view->focusedBrowserSide(), int(ViewState::Mac));
    }

    // One walk through the Mac tools. Each listing is waited for before the next step, so that a
    // late result does not fall into it.
    void macNavigation() {
        const QString folder = m_macFolder->path();
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Sub")));
        m_state->setMacPath(folder + QStringLiteral("/Sub"));
        call(m_mac, "backAction");
        QCOMPARE(m_state->macPath(), folder);
        waitForMacListing();

        QSignalSpy listed(m_state, &AppState::isLoadingMacChanged);
        call(m_mac, "refreshAction");
        QCOMPARE(m_state->macPath(), folder);
        // A listing started (a quick one may already have ended when the call returns).
        QVERIFY(!listed.isEmpty());
        waitForMacListing();

        // This lists the actual home folder of the account running the test; it is just read.
        call(m_mac, "homeAction");
        QCOMPARE(m_state->macPath(), QDir::homePath());
        waitForMacListing();
        // Back to the temporary folder, so that the chooser's starting folder is a known value.
        m_state->setMacPath(folder);

        // The chooser starts at the open folder; a cancel lists nothing.
        RecordingDesktopServices desktop;
        // Drops the signals of the listings so far, leaving the count for the chooser alone.
        listed.clear();
        call(m_mac, "chooseFolderAction");
        // The request comes after the callback has returned, so it needs the event loop. No answer
        // has been set yet, which is what makes this the cancelled case.
        QTRY_COMPARE(desktop.chooserRequests.size(), 1);
        QCOMPARE(desktop.chooserRequests.first().startingFolder, std::optional<QString>(folder));
        QCOMPARE(m_state->macPath(), folder);
        QCOMPARE(listed.size(), 0);
        // From here the chooser answers with a folder that exists, and the pane has to move there.
        desktop.chooserAnswer = folder + QStringLiteral("/Sub");
        call(m_mac, "chooseFolderAction");
        QTRY_COMPARE(m_state->macPath(), folder + QStringLiteral("/Sub"));
        waitForMacListing();
    }

    // A reload hands the list entries with new ids. Rebuilding every row for that would lose the
    // scroll position and the row under the pointer, so unchanged files must keep their row
    // objects while those objects take on the new ids.
    void aReloadKeepsTheRowsAndThePlaceOfWhatDidNotChange() {
        const QString folder = m_macFolder->path();
        // The QVERIFY returns from this lambda alone, though a failure still fails the test.
        const auto addFile = [&folder](const QString& name) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        // 300 files are more than fit on screen, so the list can scroll. The padding to three
        // digits makes the order by name match the number: f000 to f299, with f150 at index 150.
        for (int i = 0; i < 300; ++i)
            addFile(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
        m_state->browseMac(folder);
        waitForMacListing();
        // Looked up below the Mac pane, as the phone pane belongs to the same scene. When there is
        // no match value(0) gives null, which the next line catches.
        QQuickItem* list = m_views->all(QStringLiteral("itemList"), m_mac).value(0);
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 150), Q_ARG(int, 1 /* Beginning */));
        const qreal scrolled = list->property("contentY").toReal();
        // At zero the later comparison would prove nothing, since a list that jumped to the top
        // would be at zero too.
        QVERIFY(scrolled > 0);
        const auto rowNamed = [&](const QString& name) -> QQuickItem* {
            // A list view can hold rows that it does not show at the moment, so hidden ones are
            // passed over.
            for (QQuickItem* row : m_views->all(QStringLiteral("fileRow"), m_mac))
                if (row->isVisible() && row->property("name").toString() == name)
                    return row;
            return nullptr;
        };
        // A QPointer turns null when its row is destroyed, which is how the check after the reload
        // notices a rebuilt row.
        const QPointer<QQuickItem> row = rowNamed(QStringLiteral("f150"));
        QVERIFY(row);

        // As after a copy into the folder: one new entry, the folder listed again with fresh ids.
        addFile(QStringLiteral("f150b"));
        // f150b sorts right behind f150, so nothing above the visible part moves and the scroll
        // position has to be exactly the same.
        m_state->browseMac(folder);
        waitForMacListing();
        QVERIFY(row);
        // The row must not just survive but still stand for the same file, rather than being
        // reused for another one.
        QCOMPARE(rowNamed(QStringLiteral("f150")), row.data());
        QCOMPARE(list->property("contentY").toReal(), scrolled);
        QVERIFY(rowNamed(QStringLiteral("f150b")));
        // The index is still 150 because the new file comes after it. The next two checks tie the
        // kept row to this entry's new id.
        const FileItem listed = m_state->macItems().at(150);
        QCOMPARE(listed.name, QStringLiteral("f150"));
        QCOMPARE(QUuid(row->property("itemId").toString()), listed.id);

        // The kept row selects the entry of the new listing.
        QTest::mouseClick(m_views->window(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        // A row holding on to its old id would select something that is no longer in the listing.
        QCOMPARE(m_state->macSelectedIDs(), QSet<QUuid>{listed.id});
        QVERIFY(row->property("isSelected").toBool());
    }

    void searchChangesScheduleTheSearch() {
        // Values already there when the pane appears schedule nothing.
        m_views->show(QStringLiteral("Item {}"));
        // The bare item took the browser off the screen, so these two changes happen while no pane
        // is there to react to them.
        m_view->setAndroidSearchScope(ViewState::Everywhere);
        m_state->setAndroidSearchText(QStringLiteral("cat"));
        m_views->show(QLatin1String(browserQml),
                      {{QStringLiteral("viewState"), QVariant::fromValue(m_view.get())}});
        // The panes found by init() went with the earlier scene.
        m_android = find("androidFilePane");
        QVERIFY(!m_state->androidBrowseError().has_value());

        // Edits through the pane reach the state, and each change schedules once more.
        QVERIFY(
            QMetaObject::invokeMethod(m_android, "searchTextEdited", Q_ARG(QString, QStringLiteral("dog"))));
        QCOMPARE(m_state->androidSearchText(), QStringLiteral("dog"));
        // Without a phone a scheduled search reports this error right away, so the error serves as
        // the sign that something was scheduled and no waiting is needed.
        QCOMPARE(m_state->androidBrowseError(), std::optional<QString>(connectToSearch));

        // The same text again is no change.
        m_state->setAndroidBrowseError(std::nullopt);
        QVERIFY(
            QMetaObject::invokeMethod(m_android, "searchTextEdited", Q_ARG(QString, QStringLiteral("dog"))));
        // The error was cleared just before, so finding it still empty shows that nothing was
        // scheduled.
        QVERIFY(!m_state->androidBrowseError().has_value());

        // A change of scope schedules too: back to everywhere searches again.
        QVERIFY(QMetaObject::invokeMethod(m_android, "searchScopeEdited", Q_ARG(int, ViewState::ThisFolder)));
        QCOMPARE(m_state->androidSearchScope(), AndroidSearchScope::thisFolder);
        // In folder scope "dog" is a filter on the listing and needs no phone, so no error
        // appears.
        QVERIFY(!m_state->androidBrowseError().has_value());
        // This change is made on the state and not through the pane; it has to schedule a search
        // just the same.
        m_view->setAndroidSearchScope(ViewState::Everywhere);
        QCOMPARE(m_state->androidBrowseError(), std::optional<QString>(connectToSearch));

        call(m_android, "clearSearchAction");
        QCOMPARE(m_state->androidSearchText(), QString());

        QVERIFY(QMetaObject::invokeMethod(m_android, "viewModeEdited", Q_ARG(int, ViewState::Grid)));
        // The mode goes both ways: the edit reaches the state and the pane reads it back from
        // there.
        QCOMPARE(m_state->androidViewMode(), PaneViewMode::grid);
        QCOMPARE(m_android->property("viewMode").toInt(), int(ViewState::Grid));
        m_mac = find("macFilePane");
        QVERIFY(QMetaObject::invokeMethod(m_mac, "viewModeEdited", Q_ARG(int, ViewState::Grid)));
        QCOMPARE(m_state->macViewMode(), PaneViewMode::grid);
    }

    // Each button needs the phone and a selection on the side it copies from; what is selected on
    // the other side makes no difference.
    void transferButtons_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("phoneSelection");
        QTest::addColumn<bool>("macSelection");
        QTest::newRow("no phone") << false << true << true;
        QTest::newRow("phone, nothing selected") << true << false << false;
        QTest::newRow("phone, phone items selected") << true << true << false;
        QTest::newRow("phone, local items selected") << true << false << true;
        QTest::newRow("phone, both selected") << true << true << true;
    }
    void transferButtons() {
        QFETCH(bool, connected);
        QFETCH(bool, phoneSelection);
        QFETCH(bool, macSelection);
        const FileItem photo = item(QStringLiteral("/sdcard"), QStringLiteral("cat.jpg"));
        const FileItem notes = item(m_macFolder->path(), QStringLiteral("notes.txt"));
        m_state->setAndroidItems({photo});
        m_state->setMacItems({notes});
        m_state->setDevice(connected ? connectedPhone() : AndroidDevice::disconnectedPlaceholder());
        // A selected item that the folder filter hides still counts.
        m_state->setAndroidSearchText(QStringLiteral("zzz"));
        // The filter "zzz" does not match cat.jpg, so this selects an item that is not on screen.
        m_state->setAndroidSelectedIDs(phoneSelection ? QSet<QUuid>{photo.id} : QSet<QUuid>{});
        m_state->setMacSelectedIDs(macSelection ? QSet<QUuid>{notes.id} : QSet<QUuid>{});

        QQuickItem* toMac = find("transferToMacButton");
        QQuickItem* toAndroid = find("transferToAndroidButton");
        QVERIFY(toMac && toAndroid);
        // The outer item carries the size, the icon and the help text, while the control inside it
        // carries the enabled state.
        QCOMPARE(find("transferToMacButtonControl")->isEnabled(), connected && phoneSelection);
        QCOMPARE(find("transferToAndroidButtonControl")->isEnabled(), connected && macSelection);
        QCOMPARE(toMac->size(), QSizeF(34, 34));
        QCOMPARE(toMac->property("systemImage").toString(), QStringLiteral("chevron.right"));
        QCOMPARE(toAndroid->property("systemImage").toString(), QStringLiteral("chevron.left"));
        QCOMPARE(toMac->property("help").toString(),
                 QStringLiteral("Transfer selected Android items to Mac"));
        QCOMPARE(toAndroid->property("help").toString(),
                 QStringLiteral("Transfer selected Mac items to Android"));

        // A disabled button takes no click.
        if (!connected) {
            // The point (17, 17) is the middle of the 34 by 34 button.
            QTest::mouseClick(m_views->window(), Qt::LeftButton, {},
                              toMac->mapToScene(QPointF(17, 17)).toPoint());
            // Both sides are selected in the row without a phone, so a click that got through
            // would have had something to queue.
            QVERIFY(m_state->queue().isEmpty());
            QCOMPARE(m_state->androidSelectedIDs().size(), 1);
        }
        m_state->setDevice(AndroidDevice::disconnectedPlaceholder());
    }

    // Every row starts with one of three phone items and one of two Mac items selected. A count of
    // 1 afterwards therefore means untouched, 3 or 2 means all selected and 0 means cleared. The
    // last column tells whether the key stopped at the shortcut or reached the focused item.
    void shortcuts_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("phoneSelected");
        QTest::addColumn<int>("macSelected");
        QTest::addColumn<bool>("swallowed");
        const int android = ViewState::Android;
        const int mac = ViewState::Mac;
        // On macOS Qt reports the Command key as this modifier.
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("ctrl+a, phone side") << android << int(Qt::Key_A) << ctrl << 3 << 1 << true;
        QTest::newRow("ctrl+a, local side") << mac << int(Qt::Key_A) << ctrl << 1 << 2 << true;
        // Further modifiers beside Ctrl do not stop the shortcut, while without Ctrl the key
        // passes through, as the rows for A alone and Alt+A show.
        QTest::newRow("ctrl+shift+a")
            << android << int(Qt::Key_A) << (ctrl | Qt::ShiftModifier) << 3 << 1 << true;
        QTest::newRow("ctrl+alt+meta+a")
            << android << int(Qt::Key_A) << (ctrl | Qt::AltModifier | Qt::MetaModifier) << 3 << 1 << true;
        QTest::newRow("a alone") << android << int(Qt::Key_A) << Qt::KeyboardModifiers() << 1 << 1 << false;
        QTest::newRow("alt+a") << android << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << 1
                               << 1 << false;
        QTest::newRow("escape") << android << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0 << 1
                                << true;
        QTest::newRow("escape, local side")
            << mac << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 1 << 0 << true;
        // Escape needs no modifier and minds none, not even all four together.
        QTest::newRow("ctrl+shift+alt+meta+escape")
            << android << int(Qt::Key_Escape)
            << (ctrl | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier) << 0 << 1 << true;
        QTest::newRow("ctrl+c") << android << int(Qt::Key_C) << ctrl << 1 << 1 << false;
        QTest::newRow("down arrow") << android << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 1 << 1
                                    << false;
        QTest::newRow("return") << android << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << 1
                                << false;
        QTest::newRow("delete") << android << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << 1 << 1
                                << false;
    }
    // Sets up the selections, sends one key and checks both counts, the sink and the number of
    // change signals.
    void shortcuts() {
        QFETCH(int, side);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, phoneSelected);
        QFETCH(int, macSelected);
        QFETCH(bool, swallowed);
        const QList<FileItem> phone{item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg")),
                                    item(QStringLiteral("/sdcard"), QStringLiteral("b.jpg")),
                                    item(QStringLiteral("/sdcard"), QStringLiteral("c.jpg"))};
        const QList<FileItem> local{item(m_macFolder->path(), QStringLiteral("d.txt")),
                                    item(m_macFolder->path(), QStringLiteral("e.txt"))};
        m_state->setAndroidItems(phone);
        m_state->setMacItems(local);
        m_state->setAndroidSelectedIDs({phone[0].id});
        m_state->setMacSelectedIDs({local[0].id});
        m_view->setFocusedBrowserSide(side);
        // Created after the setup, so it counts the key press alone. Each row that acts on the
        // phone side moves its count away from 1, which lets the expected number of signals follow
        // from that count.
        QSignalSpy phoneChanged(m_state, &AppState::androidSelectedIDsChanged);
        QSignalSpy focusChanged(m_state, &AppState::focusedBrowserSideChanged);
        QQuickItem* sink = find("keySink");
        // Without the focus the sink would count nothing, and a key that had passed through would
        // look swallowed.
        QVERIFY(sink->hasActiveFocus());

        keyClick(Qt::Key(key), modifiers);
        QCOMPARE(m_state->androidSelectedIDs().size(), phoneSelected);
        QCOMPARE(m_state->macSelectedIDs().size(), macSelected);
        QCOMPARE(sink->property("presses").toInt(), swallowed ? 0 : 1);
        // One key press acts once, however many receivers it passes on its way.
        QCOMPARE(phoneChanged.size(), phoneSelected != 1 ? 1 : 0);
        // The shortcuts act on the focused side but do not change which side that is.
        QCOMPARE(focusChanged.size(), 0);
    }

    // Both lists are empty here. The keys are taken all the same, so whether a key reaches the
    // focused item does not depend on what is listed.
    void shortcutsAreSwallowedWithNothingToSelect() {
        QQuickItem* sink = find("keySink");
        keyClick(Qt::Key_A, Qt::ControlModifier);
        keyClick(Qt::Key_Escape);
        QCOMPARE(sink->property("presses").toInt(), 0);
        QVERIFY(m_state->androidSelectedIDs().isEmpty());
    }

    // A focused text field keeps both keys for itself, and so does an open popup.
    void focusedFieldsKeepTheKeys() {
        // One of two items is selected, so either shortcut would show: Ctrl+A would make it two
        // and Escape none.
        const FileItem a = item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg"));
        const FileItem b = item(QStringLiteral("/sdcard"), QStringLiteral("b.jpg"));
        m_state->setAndroidItems({a, b});
        m_state->setAndroidSelectedIDs({a.id});

        QQuickItem* field = find("field");
        field->forceActiveFocus();
        for (const char c : {'h', 'e', 'l', 'l', 'o'})
            QTest::keyClick(m_views->window(), c);
        keyClick(Qt::Key_A, Qt::ControlModifier);
        // The field got the key, as its own text is selected; the pane's shortcut would have left
        // this empty.
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("hello"));
        keyClick(Qt::Key_Escape);
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{a.id});

        // A Popup is a QObject but not an item, so it is searched for among the object children of
        // the scene's root, which is the browser's parent.
        QObject* menu = find("browser")->parent()->findChild<QObject*>(QStringLiteral("menu"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "open");
        // The keys must not be sent before the popup is fully open and has taken the focus.
        QTRY_VERIFY(menu->property("opened").toBool());
        keyClick(Qt::Key_A, Qt::ControlModifier);
        keyClick(Qt::Key_Escape);
        // Escape closing the popup shows that the key arrived there instead of clearing the
        // selection.
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{a.id});
    }

    // Typing in the phone's search field and then clicking a Mac row hands the keys to the Mac
    // items; back in the field, Ctrl+A selects its text again.
    void theKeysFollowTheClick() {
        const QList<FileItem> phone{item(QStringLiteral("/sdcard"), QStringLiteral("ab1.jpg")),
                                    item(QStringLiteral("/sdcard"), QStringLiteral("ab2.jpg"))};
        const QList<FileItem> local{item(m_macFolder->path(), QStringLiteral("d.txt")),
                                    item(m_macFolder->path(), QStringLiteral("e.txt"))};
        m_state->setAndroidItems(phone);
        m_state->setMacItems(local);
        // Clicks the middle of an item, given in scene coordinates because the event is sent to
        // the window.
        const auto click = [this](QQuickItem* target) {
            QVERIFY(target);
            QTest::mouseClick(
                m_views->window(), Qt::LeftButton, {},
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        };

        // Searched for in the phone pane, the one of the two that has a search.
        QQuickItem* field = m_views->all(QStringLiteral("searchField"), m_android).value(0);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char c : {'a', 'b'})
            QTest::keyClick(m_views->window(), c);
        QCOMPARE(m_state->androidSearchText(), QStringLiteral("ab"));

        // The click has to do two things: make the Mac side the keyboard side and take the focus
        // from the search field. If the field kept the focus, the next Ctrl+A would select "ab"
        // and not the files.
        click(m_views->all(QStringLiteral("fileRow"), m_mac).value(0));
        QCOMPARE(m_state->macSelectedIDs(), QSet<QUuid>{local[0].id});
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_state->macSelectedIDs(), (QSet<QUuid>{local[0].id, local[1].id}));
        // Ctrl+A went to the files alone: no text is selected in the field, and the phone's items
        // are untouched.
        QCOMPARE(field->property("selectedText").toString(), QString());
        QVERIFY(m_state->androidSelectedIDs().isEmpty());
        keyClick(Qt::Key_Escape);
        QVERIFY(m_state->macSelectedIDs().isEmpty());

        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("ab"));
        // The other way round: the field takes the key, and neither list gets a selection from it.
        QVERIFY(m_state->macSelectedIDs().isEmpty());
        QVERIFY(m_state->androidSelectedIDs().isEmpty());
    }

    // Each window's shortcuts act on that window's own state only.
    void eachWindowHasItsOwnShortcuts() {
        // The state outlives the views that read it.
        ViewState otherView;
        ViewHarness otherViews;
        QQuickItem* otherRoot = otherViews.show(
            QLatin1String(browserQml), {{QStringLiteral("viewState"), QVariant::fromValue(&otherView)}});
        QVERIFY(otherRoot);
        otherViews.find(QStringLiteral("keySink"))->forceActiveFocus();
        const FileItem mine = item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg"));
        const FileItem theirs = item(QStringLiteral("/sdcard"), QStringLiteral("b.jpg"));
        m_state->setAndroidItems({mine});
        otherView.appState()->setAndroidItems({theirs});

        // The event is sent straight to the named window, so the test can go back and forth
        // between the two without activating them.
        QTest::keyClick(otherViews.window(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(otherView.appState()->androidSelectedIDs(), QSet<QUuid>{theirs.id});
        // Both windows live in one application, so a shortcut that did not check where the key was
        // pressed would act here as well.
        QVERIFY(m_state->androidSelectedIDs().isEmpty());

        keyClick(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{mine.id});
        // Escape is pressed where the other window's item is selected, and the selection in this
        // window has to survive it.
        QTest::keyClick(otherViews.window(), Qt::Key_Escape);
        QVERIFY(otherView.appState()->androidSelectedIDs().isEmpty());
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{mine.id});
    }

    // The filter is there only while the browser is on screen.
    void shortcutsFollowTheViewOnScreen() {
        QQuickItem* browser = find("browser");
        QQuickItem* shortcuts = find("keyShortcuts");
        QQuickItem* sink = find("keySink");
        const FileItem a = item(QStringLiteral("/sdcard"), QStringLiteral("a.jpg"));
        m_state->setAndroidItems({a});
        QVERIFY(shortcuts->property("installed").toBool());

        // The sink is a sibling of the browser, so it stays visible and keeps the focus while the
        // browser is hidden.
        browser->setVisible(false);
        // Checked without waiting: the shortcuts must be gone as soon as the browser is hidden, or
        // the next key could still be taken.
        QVERIFY(!shortcuts->property("installed").toBool());
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(m_state->androidSelectedIDs().isEmpty());
        // With the shortcuts gone, the key gets through to the sink.
        QCOMPARE(sink->property("presses").toInt(), 1);

        browser->setVisible(true);
        QVERIFY(shortcuts->property("installed").toBool());
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_state->androidSelectedIDs(), QSet<QUuid>{a.id});

        // Out of the window and gone: no filter is left acting on the state.
        browser->setParentItem(nullptr);
        // Leaving the window counts like being hidden. The browser itself lives on, since its
        // visual parent is not what owns it.
        QVERIFY(!shortcuts->property("installed").toBool());
        // Any place in the window will do; it does not have to be the root item the browser came
        // from.
        browser->setParentItem(m_views->window()->contentItem());
        QVERIFY(shortcuts->property("installed").toBool());
        m_views->show(QStringLiteral("Item { focus: true }"));
        // The item is still selected from before, so it is cleared first. A selection found
        // afterwards could then come just from the key.
        m_state->clearSelection(BrowserSide::android);
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(m_state->androidSelectedIDs().isEmpty());
    }
};

// Provides the main function with the application object and runs the private slots as tests. The
// moc output is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(BrowserPanesTest)
#include "tst_browserpanes.moc"
