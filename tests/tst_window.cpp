// The window's frame: the start-up steps, the root view's toolbar, appearance, layout, About
// sheet and update item, the window's size rules and the chrome's styling and title-bar actions.
#include "App/DavaderOroApp.h"
#include "Platform/Analytics.h"
#include "Platform/Updater.h"
#include "Theme/AppTheme.h"
#include "Views/IconProvider.h"
#include "Views/ViewState.h"
#include "Views/WindowChrome.h"
#include "Views/WindowGroup.h"
#include "support/FakeTools.h"
#include "support/ViewHarness.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A property that does not exist gives an invalid QVariant and so an empty string: a misspelt name
// appears as a failed comparison, not as an error of its own.
QString text(const QObject* object, const char* property) {
    return object->property(property).toString();
}

// The point to click for an item, in the scene coordinates that the mouse functions of QTest take
// for the window. It is read at the time of the call, so ask again after a layout change.
QPoint sceneCentre(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The item's area in scene coordinates, so that items with different parents can be compared
// directly.
QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// An invalid QVariant stands for "nothing stored" and removes the key. An empty string is a valid
// value and is written, which keeps those two cases apart in the data tables.
void storeSetting(const QString& key, const QVariant& value) {
    QSettings settings;
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

// Spares the tests the choice of enum value: they carry the scheme as a bool, the way the root
// view's isDark does.
QColor colour(AppTheme::Name name, bool dark) {
    return AppTheme::resolve(name, dark ? AppTheme::Appearance::dark : AppTheme::Appearance::light);
}

} // namespace

// The tests share one fake adb and one settings folder. What a test stores must be in place before
// it makes its view or application, and cleanup empties the settings afterwards, so no test may
// count on what another one stored.
class WindowTest : public QObject {
    Q_OBJECT

    // Every root view starts the start-up sequence: an adb that knows no phone keeps it local.
    std::optional<TableADB> m_adb;
    // The settings of this run alone: other runs of these tests on the machine would share the
    // test-mode folder and write the same keys at the same time.
    QTemporaryDir m_settings;

private Q_SLOTS:
    // The order matters: the settings path and the two names must be set before the first
    // QSettings() is made, because the default constructor takes its file from them.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName(u"Pellora"_s);
        QCoreApplication::setApplicationName(u"Pellora"_s);
        QSettings().clear();
        m_adb.emplace();
        // The reply has the heading but no device line, which is how adb says that no phone is
        // attached.
        m_adb->respond({u"devices"_s}, "List of devices attached\n\n");
    }
    // Runs after every test function and after each of its data rows, so a scheme or double-click
    // action stored by one row does not reach the next.
    void cleanup() { QSettings().clear(); }

    // The value found before the launch. In each row the launch must end with the same delay
    // stored, whether there was nothing, another number or text.
    void launchWritesToolTipDelay_data() {
        QTest::addColumn<QVariant>("before");
        QTest::newRow("first launch") << QVariant();
        QTest::newRow("another delay stored") << QVariant(1500);
        QTest::newRow("a text stored") << QVariant(u"slow"_s);
    }
    void launchWritesToolTipDelay() {
        QFETCH(QVariant, before);
        storeSetting(u"NSInitialToolTipDelay"_s, before);
        // Constructing the application object is the launch; there is no separate call to run.
        const DavaderOro application;
        const QVariant stored = QSettings().value(u"NSInitialToolTipDelay"_s);
        QCOMPARE(stored.toInt(), 250);
        // Read as a number and as text, because settings may hand a stored number back as either
        // type.
        QCOMPARE(stored.toString(), u"250"_s);
    }

    // The analytics configuration belongs to the process, not to the application object, so it
    // stays in place when an object is gone. The launches of the test above have already set it
    // when the whole class runs.
    void launchConfiguresAnalyticsOnceAndStartsTheUpdater() {
        const DavaderOro application;
        const Analytics::Configuration configuration = DavaderOro::analyticsConfiguration();
        // The app id must be a UUID in capitals, grouped 8-4-4-4-12, without braces. Lower-case
        // letters would fail the match.
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(configuration.appID)
                    .hasMatch());
        QCOMPARE(configuration.salt, std::nullopt);
        QCOMPARE(configuration.baseURL, std::nullopt);
        QCOMPARE(configuration.namespaceName, u"zuz.irozevozaz"_s);
        QCOMPARE(Analytics::activeConfiguration(), std::optional(configuration));

        // A second launch in the same process, or any other caller, changes nothing.
        const DavaderOro again;
        // Differs from the active configuration in all four fields, so the comparison below would
        // notice if even one of them were taken over.
        Analytics::initialize({u"other"_s, u"salt"_s, QUrl(u"https://example.invalid"_s), u"x"_s});
        QCOMPARE(Analytics::activeConfiguration(), std::optional(configuration));

        QVERIFY(application.updater()->canCheckForUpdates());
    }

    // The exact text "dark" gives the dark scheme and the other rows give the light one. After a
    // press the opposite of what was shown is stored, so "sepia" is replaced by "dark".
    void toolbarFollowsStoredAppearance_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("storedAfterPress");
        QTest::newRow("nothing stored") << QVariant() << false << u"dark"_s;
        QTest::newRow("light") << QVariant(u"light"_s) << false << u"dark"_s;
        QTest::newRow("dark") << QVariant(u"dark"_s) << true << u"light"_s;
        // A valid but empty value, unlike "nothing stored", where the key is missing; both must
        // come out light.
        QTest::newRow("empty text") << QVariant(u""_s) << false << u"dark"_s;
        QTest::newRow("other case") << QVariant(u"Dark"_s) << false << u"dark"_s;
        QTest::newRow("foreign value") << QVariant(u"sepia"_s) << false << u"dark"_s;
    }
    void toolbarFollowsStoredAppearance() {
        QFETCH(QVariant, stored);
        QFETCH(bool, dark);
        QFETCH(QString, storedAfterPress);
        // Stored before the view is made, so that the first look already has to follow it.
        storeSetting(u"appearancePreference"_s, stored);
        ViewHarness views;
        QQuickItem* root = views.show(u"ContentView { }"_s);
        QVERIFY(root);
        QQuickItem* button = views.find(u"appearanceButton"_s);
        QVERIFY(button);

        // Takes the scheme as a parameter so that it can run before and after the press. A failing
        // check returns from the lambda, not from the test function, which goes on with the next
        // step.
        const auto expectAppearance = [&](bool isDark) {
            QCOMPARE(root->property("isDark").toBool(), isDark);
            // The button names the scheme it switches to, not the one on show: in the dark scheme
            // it has the sun and "Light".
            QCOMPARE(text(button, "symbol"), isDark ? u"sun.max"_s : u"moon"_s);
            QCOMPARE(text(button, "label"), isDark ? u"Light"_s : u"Dark"_s);
            QCOMPARE(text(button, "help"), isDark ? u"Switch to Light mode"_s : u"Switch to Dark mode"_s);
            QCOMPARE(root->property("color").value<QColor>(), colour(AppTheme::Name::surface, isDark));
            QCOMPARE(views.find(u"titleBar"_s)->property("color").value<QColor>(),
                     colour(AppTheme::Name::titleBar, isDark));
            // The chrome paints the window behind the strip in the title-bar colour.
            QTRY_COMPARE(
                views.window()->color(),
                AppTheme::titleBarColor(isDark ? AppTheme::Appearance::dark : AppTheme::Appearance::light));
        };
        expectAppearance(dark);

        QTest::mouseClick(views.window(), Qt::LeftButton, {}, sceneCentre(button));
        // QSettings objects for the same file share their values within a process, so this new one
        // sees what the view has just written.
        QCOMPARE(QSettings().value(u"appearancePreference"_s).toString(), storedAfterPress);
        expectAppearance(!dark);

        QQuickItem* about = views.find(u"aboutButton"_s);
        QCOMPARE(text(about, "symbol"), u"info.circle"_s);
        QCOMPARE(text(about, "label"), u"About"_s);
        QCOMPARE(text(about, "help"), u"About Pellora"_s);
        for (QQuickItem* toolbarButton : {button, about}) {
            QCOMPARE(toolbarButton->width(), 52.0);
            // ToolTip.delay is an attached property. It is resolved through the imports of the
            // button's QML context, so the context has to be passed along.
            QCOMPARE(QQmlProperty::read(toolbarButton, u"ToolTip.delay"_s, qmlContext(toolbarButton)).toInt(),
                     250);
        }
    }

    // The scheme is shared while the rest of the state is not: the two views must have different
    // view states and still turn dark together.
    void appearanceIsSharedByWindows() {
        // Two root views of one application, as two windows have them.
        ViewHarness views;
        QQuickItem* root =
            views.show(u"Item { ContentView { objectName: 'one' } ContentView { objectName: 'two' } }"_s);
        QVERIFY(root);
        QQuickItem* one = views.find(u"one"_s);
        QQuickItem* two = views.find(u"two"_s);
        QVERIFY(one->property("viewState").value<QObject*>() != two->property("viewState").value<QObject*>());

        // Both views contain an item with this object name, so the search starts from one of them
        // and not from the whole window.
        QQuickItem* button = one->findChild<QQuickItem*>(u"appearanceButton"_s);
        // Emits the signal directly, which runs its handler without needing a mouse position in a
        // window where two views share the space.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QVERIFY(two->property("isDark").toBool());
        QCOMPARE(text(two->findChild<QQuickItem*>(u"appearanceButton"_s), "label"), u"Light"_s);

        // The choice outlives the windows.
        ViewHarness later;
        QVERIFY(later.show(u"ContentView { }"_s)->property("isDark").toBool());
    }

    // The first two sizes are the minimum and the opening size that
    // windowOpensAtItsSizeAndKeepsItsMinimum expects of the real window.
    void regionsKeepTheirPlaces_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(1100, 720);
        QTest::newRow("first size") << QSize(1280, 820);
        QTest::newRow("large") << QSize(1900, 1200);
    }
    // Checks the regions against each other. The heights of the status bar and the queue are not
    // fixed here; the sidebar must end where the status bar begins, and the browser where the
    // queue's gap begins.
    void regionsKeepTheirPlaces() {
        QFETCH(QSize, size);
        ViewHarness views(size);
        QVERIFY(views.show(u"ContentView { }"_s));
        const double width = size.width();
        const double strip = 52;
        const QRectF titleBar = sceneRect(views.find(u"titleBar"_s));
        const QRectF sidebar = sceneRect(views.find(u"sidebar"_s));
        const QRectF divider = sceneRect(views.find(u"sidebarDivider"_s));
        const QRectF canvas = sceneRect(views.find(u"canvas"_s));
        const QRectF browser = sceneRect(views.find(u"dualBrowser"_s));
        const QRectF queue = sceneRect(views.find(u"transferQueue"_s));
        const QRectF status = sceneRect(views.find(u"statusBar"_s));

        QCOMPARE(titleBar, QRectF(0, 0, width, strip));
        QCOMPARE(sidebar, QRectF(0, strip, 240, status.top() - strip));
        QCOMPARE(divider, QRectF(240, strip, 1, sidebar.height()));
        // The sidebar takes 240 and its divider 1, so the canvas starts at 241. In a window 1280
        // wide that leaves 1039.
        QCOMPARE(canvas, QRectF(241, strip, width - 241, sidebar.height()));
        QCOMPARE(browser.left(), 253.0);
        QCOMPARE(browser.top(), strip + 12);
        // A margin of 12 on both sides of the canvas: 1039 less 24 makes 1015, starting at 241 +
        // 12 = 253.
        QCOMPARE(browser.width(), width - 241 - 24);
        QCOMPARE(queue.left(), 253.0);
        QCOMPARE(queue.width(), width - 241 - 24);
        QCOMPARE(queue.top(), browser.bottom() + 12);
        // The margin under the queue is 8, not the 12 used between the other regions.
        QCOMPARE(queue.bottom(), canvas.bottom() - 8);
        QCOMPARE(status.left(), 0.0);
        QCOMPARE(status.width(), width);
        QCOMPARE(status.bottom(), double(size.height()));
    }

    void aboutSheetOpensOverTheWindowAndClosesWhenDismissed() {
        storeSetting(u"appearancePreference"_s, u"dark"_s);
        ViewHarness views;
        QQuickItem* root = views.show(u"ContentView { }"_s);
        QVERIFY(root);
        // Searched for as a QObject: the sheet is a popup, and a popup is not itself an item in
        // the visual tree.
        auto* sheet = root->findChild<QObject*>(u"aboutSheet"_s);
        QVERIFY(sheet);
        // The sheet exists from the start and is merely hidden, so finding it says nothing about
        // whether it is open.
        QVERIFY(!sheet->property("visible").toBool());

        QTest::mouseClick(views.window(), Qt::LeftButton, {}, sceneCentre(views.find(u"aboutButton"_s)));
        QVERIFY(root->property("showAbout").toBool());
        // The flag changes with the click, but opened becomes true only when the popup has
        // finished opening, so this has to wait for the event loop.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(sheet->property("modal").toBool());
        auto* about = sheet->findChild<QQuickItem*>(u"aboutView"_s);
        QVERIFY(about);
        // In the window's scheme.
        QCOMPARE(sheet->property("background").value<QQuickItem*>()->property("color").value<QColor>(),
                 colour(AppTheme::Name::surface, true));

        // The view inside the sheet does not close it. Its signal makes the root view drop
        // showAbout, and the sheet follows that flag.
        QVERIFY(QMetaObject::invokeMethod(about, "dismissed"));
        QVERIFY(!root->property("showAbout").toBool());
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // Escape, the system's dismissal, resets the flag as well; a new sheet shows next time.
        root->setProperty("showAbout", true);
        // Escape must not be sent earlier: the key goes to the window, and the popup has to be
        // open to take it.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::keyClick(views.window(), Qt::Key_Escape);
        // Here the direction is reversed: the popup closes itself and the flag has to follow. If
        // it stayed true, setting it to true again would be no change, and the sheet would not
        // open.
        QTRY_VERIFY(!root->property("showAbout").toBool());
    }

    // Follows the item through its states: no updater, an updater not yet started, a started one,
    // and none again. The ink is checked next to the enabled flag, since the scheme's colours are
    // set by the menu's own content.
    void updateItemFollowsTheUpdater() {
        ViewHarness views;
        QQuickItem* root = views.show(u"ContentView { }"_s);
        QVERIFY(root);
        auto* menu = root->findChild<QObject*>(u"applicationMenu"_s);
        QVERIFY(menu);
        QQuickItem* first = nullptr;
        QQuickItem* second = nullptr;
        // Items are addressed by position: 0 is About, 1 the update check, 2 a separator and 3
        // "New Window". Adding an entry to the menu shifts these numbers here and in the
        // new-window test.
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0)));
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, second), Q_ARG(int, 1)));
        QCOMPARE(menu->property("count").toInt(), 4); // and, apart, "New Window"
        QCOMPARE(text(first, "text"), u"About Pellora"_s);
        QCOMPARE(text(second, "text"), u"Check for Updates\u2026"_s);
        QCOMPARE(second->objectName(), u"checkForUpdatesItem"_s);
        QVERIFY(!second->isEnabled()); // no updater yet
        const auto inkOf = [](QQuickItem* item) {
            return item->property("contentItem").value<QQuickItem*>()->property("color").value<QColor>();
        };
        // Greyed out while off.
        QCOMPARE(inkOf(first), colour(AppTheme::Name::ink, false));
        QCOMPARE(inkOf(second), colour(AppTheme::Name::inkTertiary, false));

        Updater updater(QUrl(), u"1.0.0"_s);
        int checks = 0;
        // The presenter receives the outcome of a check. This one just counts, so no dialog opens
        // and the test can tell that exactly one check was reported.
        updater.setPresenter(
            [&checks](const UpdateCheckOutcome&, const QString&, const QString&) { ++checks; });
        // Wrapped as QObject* so that the QML property receives an object pointer whatever the
        // class of the updater.
        root->setProperty("updater", QVariant::fromValue<QObject*>(&updater));
        QVERIFY(!second->isEnabled()); // not started: no check can start
        updater.start();
        QVERIFY(second->isEnabled());
        QCOMPARE(inkOf(second), colour(AppTheme::Name::ink, false));
        QVERIFY(QMetaObject::invokeMethod(second, "triggered"));
        // Compared without waiting, so the outcome has to reach the presenter within the call that
        // triggers the item.
        QCOMPARE(checks, 1);

        // The About item opens the sheet.
        QVERIFY(QMetaObject::invokeMethod(first, "triggered"));
        QVERIFY(root->property("showAbout").toBool());
        // Takes the updater away before it goes out of scope, and turns the item off again; the
        // dark check below relies on that when it expects the tertiary ink.
        root->setProperty("updater", QVariant::fromValue<QObject*>(nullptr));

        // The menu, made in the light scheme, opens in the dark one after a switch.
        QVERIFY(QMetaObject::invokeMethod(views.find(u"appearanceButton"_s), "clicked"));
        QVERIFY(QMetaObject::invokeMethod(menu, "open"));
        QTRY_VERIFY(menu->property("opened").toBool());
        // The inks are read after the switch and must be the dark ones, so the menu has to bind to
        // the scheme and not copy its colours when it is made.
        QCOMPARE(inkOf(first), colour(AppTheme::Name::ink, true));
        QCOMPARE(inkOf(second), colour(AppTheme::Name::inkTertiary, true));
        QCOMPARE(menu->property("background").value<QQuickItem*>()->property("color").value<QColor>(),
                 colour(AppTheme::Name::surface, true));
    }

    // The standard controls draw with the scheme's colours: the search field's placeholder in the
    // tertiary ink (the light default, a half-transparent black, vanishes on the dark field) and a
    // tooltip in ink on the surface, also after a switch.
    void standardControlsTakeTheScheme_data() {
        QTest::addColumn<bool>("darkAtStart");
        QTest::addColumn<bool>("switched");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("switched to dark") << false << true;
        QTest::newRow("switched to light") << true << true;
    }
    void standardControlsTakeTheScheme() {
        QFETCH(bool, darkAtStart);
        QFETCH(bool, switched);
        // The scheme at the end is dark when exactly one of the two is true: starting dark and
        // switching gives light, starting light and switching gives dark.
        const bool dark = darkAtStart != switched;
        storeSetting(u"appearancePreference"_s, darkAtStart ? u"dark"_s : u"light"_s);
        ViewHarness views;
        QVERIFY(views.show(u"ContentView { }"_s));
        QQuickItem* toggle = views.find(u"appearanceButton"_s);
        if (switched)
            QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));

        QQuickItem* field = views.find(u"searchField"_s);
        QVERIFY(field);
        QCOMPARE(field->property("placeholderTextColor").value<QColor>(),
                 colour(AppTheme::Name::inkTertiary, dark));

        QQuickItem* about = views.find(u"aboutButton"_s);
        // The pointer is first put on the content, away from the button, so that the next move
        // enters the button and starts its tooltip.
        QTest::mouseMove(views.window(), QPoint(600, 400));
        QTest::mouseMove(views.window(), sceneCentre(about));
        // The attached type gives the tooltip object itself. It is the one way to reach the
        // colours that are drawn, since the button holds nothing but the tooltip's text and delay.
        auto* tip = QQmlProperty::read(about, u"ToolTip.toolTip"_s, qmlContext(about)).value<QObject*>();
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("opened").toBool());
        // Compares through rgba(), at 8 bits per channel, so a small rounding difference in the
        // stored colour does not matter here.
        const auto drawn = [tip](const char* part) {
            return tip->property(part).value<QQuickItem*>()->property("color").value<QColor>().rgba();
        };
        QCOMPARE(drawn("background"), colour(AppTheme::Name::surface, dark).rgba());
        QCOMPARE(drawn("contentItem"), colour(AppTheme::Name::ink, dark).rgba());
    }

    // "New Window" in the application menu, or Ctrl+N, opens another window of the group at the
    // default size with a fresh state of its own; a closed window goes, and its state with it.
    void newWindowOpensAFreshWindowAndAClosedOneGoes() {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        IconProvider::install(engine);
        WindowGroup group(engine, nullptr);
        QQuickWindow* first = group.openWindow();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Goes through the content view of the given window, so the result belongs to that window
        // even when several are open.
        const auto viewStateOf = [](QQuickWindow* window) {
            return window->findChild<QQuickItem*>(u"contentView"_s)
                ->property("viewState")
                .value<ViewState*>();
        };
        // Moves the first state away from its starting value. A second window sharing that state
        // would show mac below instead of android.
        viewStateOf(first)->appState()->setFocusedBrowserSide(BrowserSide::mac);

        auto* menu = first->findChild<QObject*>(u"applicationMenu"_s);
        QVERIFY(menu);
        QQuickItem* separator = nullptr;
        QQuickItem* newWindow = nullptr;
        QVERIFY(
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, separator), Q_ARG(int, 2)));
        QVERIFY(
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, newWindow), Q_ARG(int, 3)));
        // Tested by class name, since the separator's C++ class is private to Qt Quick Controls.
        QVERIFY(separator->inherits("QQuickMenuSeparator"));
        QCOMPARE(text(newWindow, "text"), u"New Window"_s);
        QCOMPARE(text(newWindow->findChild<QQuickItem*>(u"newWindowShortcutText"_s), "text"), u"Ctrl+N"_s);
        QVERIFY(QMetaObject::invokeMethod(newWindow, "triggered"));
        QCOMPARE(group.windows().size(), 2);
        QQuickWindow* second = group.windows().last();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QCOMPARE(second->size(), QSize(1280, 820));
        QVERIFY(viewStateOf(second) != viewStateOf(first));
        QVERIFY(viewStateOf(second)->appState() != viewStateOf(first)->appState());
        QCOMPARE(viewStateOf(second)->appState()->focusedBrowserSide(), BrowserSide::android);

        second->requestActivate();
        // The key press goes through the shortcut handling of the active window, so the second
        // window must be active before Ctrl+N is sent.
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTest::keyClick(second, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(group.windows().size(), 3);

        // These pointers become null when their objects are destroyed. They are taken before the
        // close, because afterwards there is no window left to ask for its state.
        const QPointer<QQuickWindow> closed(second);
        const QPointer<ViewState> closedView(viewStateOf(second));
        const QPointer<AppState> closedState(closedView->appState());
        second->close();
        // The window is destroyed some time after close() returns, hence the wait. The two checks
        // that follow do not wait: the view state and the state must be gone as soon as the window
        // is.
        QTRY_VERIFY(!closed);
        QVERIFY(!closedView);
        QVERIFY(!closedState);
        QCOMPARE(group.windows().size(), 2);
        // Three windows were open and the second was closed, so two remain and the first one is
        // still at the front.
        QCOMPARE(group.windows().first(), first);
    }

    void windowOpensAtItsSizeAndKeepsItsMinimum() {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        IconProvider::install(engine);
        // Loads the window's QML directly, without a group, so the sizes checked here are those
        // that the file itself sets.
        QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Pellora/Views/AppWindow.qml"_s));
        std::unique_ptr<QObject> created(component.create());
        auto* window = qobject_cast<QQuickWindow*>(created.get());
        // The cast gives null when creation failed or when the root is not a window; in the first
        // case the message holds the QML errors.
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(1280, 820));
        QCOMPARE(window->minimumSize(), QSize(1100, 720));
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        auto* content = window->findChild<QQuickItem*>(u"contentView"_s);
        QVERIFY(content);
        QCOMPARE(content->size(), QSizeF(1280, 820));

        // The resize grip along the top edge is the grip's, not the strip's.
        QVERIFY(WindowChrome::isControlAt(window, QPointF(600, 1)));
        // 26 is the middle of the strip, which is 52 high, and x = 600 is a place in it without a
        // button.
        QVERIFY(!WindowChrome::isControlAt(window, QPointF(600, 26)));

        // Offscreen there is no window manager to hold the minimum; the content follows the window.
        window->resize(1500, 900);
        // The content's size follows through its bindings or anchors, so it is waited for and not
        // read straight after the resize.
        QTRY_COMPARE(content->size(), QSizeF(1500, 900));
    }

    // Red marks the window as unstyled. Each step paints it red and then causes one change of
    // state, so the title-bar colour can only return if that change made the chrome style the
    // window again.
    void chromeRestylesOnActivationAndFullScreen() {
        ViewHarness views;
        QVERIFY(views.show(u"ContentView { }"_s));
        QQuickWindow* window = views.window();
        const QColor titleBar = AppTheme::titleBarColor(AppTheme::Appearance::light);
        // Waits for the first styling to be done; a late one could otherwise cover the red below
        // and pass for a restyle.
        QTRY_COMPARE(window->color(), titleBar);
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->flags().testFlag(Qt::WindowMinMaxButtonsHint));

        window->setColor(Qt::red);
        window->showFullScreen();
        QTRY_COMPARE(window->color(), titleBar);
        window->setColor(Qt::red);
        window->showNormal();
        QTRY_COMPARE(window->color(), titleBar);

        // A second window takes the activation away first. Asking for it on a window that is
        // already active would change nothing, and there would be no event to react to.
        QWindow other;
        other.show();
        other.requestActivate();
        QTRY_VERIFY(other.isActive());
        // Painted after the other window has become active, so a restyle on losing the activation
        // cannot be taken for the one on gaining it.
        window->setColor(Qt::red);
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        QTRY_COMPARE(window->color(), titleBar);
    }

    void controlsInTheStripAreFound_data() {
        QTest::addColumn<QString>("item"); // empty: an empty place in the strip
        QTest::addColumn<bool>("control");
        QTest::newRow("empty strip") << QString() << false;
        QTest::newRow("toolbar button") << u"aboutButton"_s << true;
        QTest::newRow("application menu") << u"applicationMenuButton"_s << true;
        QTest::newRow("zoom button") << u"zoomButton"_s << true;
    }
    // The answer decides what a press in the strip means: on a control it belongs to that control,
    // elsewhere it may move or zoom the window.
    void controlsInTheStripAreFound() {
        QFETCH(QString, item);
        QFETCH(bool, control);
        ViewHarness views;
        QVERIFY(views.show(u"ContentView { }"_s));
        const QPoint at = item.isEmpty() ? QPoint(600, 26) : sceneCentre(views.find(item));
        QCOMPARE(WindowChrome::isControlAt(views.window(), at), control);
    }

    void doubleClickInTheStripZoomsAndRestores() {
        ViewHarness views;
        // Anchored to its parent so that the strip and the content keep covering the window while
        // its geometry changes.
        QVERIFY(views.show(u"ContentView { anchors.fill: parent }"_s));
        QQuickWindow* window = views.window();
        auto* chrome = views.find(u"windowChrome"_s);
        // The chrome must have taken up the window before mouse events are sent, or it would not
        // see them.
        QTRY_COMPARE(qobject_cast<WindowChrome*>(chrome)->watchedWindow(), window);
        // Neither at the screen's origin nor at a size used elsewhere, so returning to exactly
        // this rectangle proves that it was remembered.
        const QRect before(40, 60, 1200, 800);
        window->setGeometry(before);
        QTRY_COMPARE(window->geometry(), before);

        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(600, 26));
        QTRY_COMPARE(window->geometry(), window->screen()->availableGeometry());
        // A double click below the strip is the content's.
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(600, 300));
        // Nothing is expected to happen, so there is no condition to wait for. The short pause
        // gives a wrong geometry change the time to arrive before the comparison.
        QTest::qWait(20);
        QCOMPARE(window->geometry(), window->screen()->availableGeometry());
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(600, 26));
        QTRY_COMPARE(window->geometry(), before);

        // A press in the strip waits for a drag; one on a toolbar button does not.
        const auto* gestures = &qobject_cast<WindowChrome*>(chrome)->gestures();
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(600, 26));
        // A press alone does not move the window; it is only remembered until the pointer moves or
        // the button is released, which leaves room for a double click.
        QVERIFY(gestures->hasPendingDrag());
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(600, 26));
        QVERIFY(!gestures->hasPendingDrag());
        QTest::mousePress(window, Qt::LeftButton, {}, sceneCentre(views.find(u"aboutButton"_s)));
        // The press on the button must not leave a pending drag, or a slight movement during a
        // click would move the window instead of pressing the button.
        QVERIFY(!gestures->hasPendingDrag());
        QTest::mouseRelease(window, Qt::LeftButton, {}, sceneCentre(views.find(u"aboutButton"_s)));
    }

    void doubleClickMinimisesWhenTheSystemSaysSo() {
        // Written before the view is made. In the zoom test above this key is absent, and there
        // the same double click fills the available screen area.
        storeSetting(u"AppleActionOnDoubleClick"_s, u"Minimize"_s);
        ViewHarness views;
        QVERIFY(views.show(u"ContentView { }"_s));
        QQuickWindow* window = views.window();
        QTRY_COMPARE(qobject_cast<WindowChrome*>(views.find(u"windowChrome"_s))->watchedWindow(), window);
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(600, 26));
        // Minimising goes through the window's state and not its geometry, so the state flag is
        // what is checked.
        QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowMinimized));
    }
};

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
