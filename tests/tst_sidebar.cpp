// The sidebar: the device card drawn from the device state, and the storage shortcuts.
#include "Theme/AppTheme.h"
#include "Views/ViewState.h"
#include "support/ScriptADB.h"
#include "support/ShownView.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The byte counts are stored as given, with no check of one against the other, so a row can pass a
// used figure above the total or a total of zero. Fields not set here keep the defaults of
// AndroidDevice.
AndroidDevice phone(const QString& serial, const QString& name, qint64 used, qint64 total) {
    AndroidDevice device;
    device.id = serial;
    device.name = name;
    device.isConnected = true;
    device.usedBytes = used;
    device.totalBytes = total;
    return device;
}

// As text, so colours that differ only in their stored precision compare equal.
QString colour(QQuickItem* item) {
    // HexArgb writes #AARRGGBB, so two colours that differ in nothing but their alpha still
    // compare as different.
    return item->property("color").value<QColor>().name(QColor::HexArgb);
}

QString themeColour(AppTheme::Name name) {
    // Expected colours are resolved for the light appearance and match only while the shown view
    // draws in light too.
    return AppTheme::resolve(name, AppTheme::Appearance::light).name(QColor::HexArgb);
}

// The drawn width of a capsule bar's fill (the track is drawn first).
qreal fillWidth(QQuickItem* bar) {
    // Index 1 depends on the order of the bar's children. An item added before the fill would make
    // this measure the wrong child, and a bar with fewer than two children breaks the precondition
    // of at().
    return bar->childItems().at(1)->width();
}

// The sidebar's column, tall enough for every shortcut row.
constexpr QSize sidebarWindow(240, 720);

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. Each test builds its own ShownView, so a test has to set up whatever
// state it needs itself.
class SidebarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed into a row in the order of these columns and must have exactly the
    // column's type, which is why the fill is written 0.0 and not 0. A new column needs a value in
    // each row below.
    void deviceCard_data() {
        QTest::addColumn<AndroidDevice>("device");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("messageShown");

        const AndroidDevice none = AndroidDevice::disconnectedPlaceholder();
        // Sizes are counted in decimal units: 32'000'000'000 bytes must read "32 GB", and half of
        // the total gives a fill of 0.5.
        const AndroidDevice pixel = phone(u"R58M123ABC"_s, u"Pixel 7"_s, 32'000'000'000, 64'000'000'000);
        const QString noFigures = u"— / —"_s;

        QTest::newRow("disconnected") << none << false << QString() << u"No device"_s << u"Disconnected"_s
                                      << false << noFigures << 0.0 << QString() << false;
        QTest::newRow("connected") << pixel << false << QString() << u"R58M123ABC"_s << u"Connected"_s << true
                                   << u"32 GB / 64 GB"_s << 0.5 << u"Pixel 7"_s << false;
        // Without a name the model label is expected to be hidden, while the title still shows the
        // serial. 1 of 4 GB gives a fill of 0.25.
        QTest::newRow("connected, no model name")
            << phone(u"R58"_s, u""_s, 1'000'000'000, 4'000'000'000) << false << QString() << u"R58"_s
            << u"Connected"_s << true << u"1 GB / 4 GB"_s << 0.25 << QString() << false;
        // A total of 0 must not be divided by: although 5 bytes are reported as used, the label
        // falls back to dashes and the bar stays empty.
        QTest::newRow("connected, no total")
            << phone(u"R58"_s, u"Pixel"_s, 5, 0) << false << QString() << u"R58"_s << u"Connected"_s << true
            << noFigures << 0.0 << u"Pixel"_s << false;
        // 3 of 2 GB would be a fill of 1.5. The bar is capped at 1.0 so that it stays inside its
        // track, but the label keeps the real figures.
        QTest::newRow("used above total")
            << phone(u"R58"_s, u"Pixel"_s, 3'000'000'000, 2'000'000'000) << false << QString() << u"R58"_s
            << u"Connected"_s << true << u"3 GB / 2 GB"_s << 1.0 << u"Pixel"_s << false;
        // A running refresh replaces the status word and nothing else in these columns: title,
        // colour, storage and model keep the last known values.
        QTest::newRow("checking while connected")
            << pixel << true << QString() << u"R58M123ABC"_s << u"Checking…"_s << true << u"32 GB / 64 GB"_s
            << 0.5 << u"Pixel 7"_s << false;
        QTest::newRow("checking while disconnected")
            << none << true << QString() << u"No device"_s << u"Checking…"_s << false << noFigures << 0.0
            << QString() << false;
        // The message is expected to show when no phone is connected; the row after this one has
        // the same message with a phone and expects it hidden.
        QTest::newRow("failed refresh")
            << none << false << u"adb not found"_s << u"No device"_s << u"Disconnected"_s << false
            << noFigures << 0.0 << QString() << true;
        QTest::newRow("message while connected")
            << pixel << false << u"adb not found"_s << u"R58M123ABC"_s << u"Connected"_s << true
            << u"32 GB / 64 GB"_s << 0.5 << u"Pixel 7"_s << false;
        // A serial and a model name come from the device, so tags in them must appear as typed.
        // 1000 bytes read as "1 KB", again in decimal units.
        QTest::newRow("markup in data is plain text")
            << phone(u"<b>R58</b>"_s, u"<i>Pixel</i>"_s, 0, 1000) << false << QString() << u"<b>R58</b>"_s
            << u"Connected"_s << true << u"0 B / 1 KB"_s << 0.0 << u"<i>Pixel</i>"_s << false;
    }
    void deviceCard() {
        QFETCH(AndroidDevice, device);
        QFETCH(bool, refreshing);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, statusText);
        QFETCH(bool, green);
        QFETCH(QString, storage);
        QFETCH(double, fill);
        QFETCH(QString, model);
        QFETCH(bool, messageShown);

        // The state changes after the view is up, so every value arrives as a change.
        ShownView sidebar(u"SidebarView { }"_s, sidebarWindow);
        // QVERIFY returns from the test on failure, so the lines below do not run without a root
        // item.
        QVERIFY(sidebar.root);
        AppState* state = sidebar.state();
        state->setDevice(device);
        state->setIsRefreshingDevice(refreshing);
        // In the table a null string means no message, which the state expresses as an empty
        // optional.
        state->setDeviceStatusMessage(message.isNull() ? std::nullopt : std::optional<QString>(message));

        QCOMPARE(sidebar.find(u"deviceTitle"_s)->property("text").toString(), title);
        QVERIFY(drawsLiterally(sidebar.find(u"deviceTitle"_s)));
        QCOMPARE(sidebar.find(u"deviceStatusText"_s)->property("text").toString(), statusText);
        // The colour follows the connection and not the refresh: "Checking…" is green with a phone
        // and in the danger colour without one.
        const QString statusColour = themeColour(green ? AppTheme::Name::success : AppTheme::Name::danger);
        QCOMPARE(colour(sidebar.find(u"deviceStatusText"_s)), statusColour);
        // The dot and the spinner take turns. isVisible() gives the effective visibility, so a
        // hidden parent would make it false as well.
        QCOMPARE(sidebar.find(u"deviceStatusDot"_s)->isVisible(), !refreshing);
        QCOMPARE(colour(sidebar.find(u"deviceStatusDot"_s)), statusColour);
        QCOMPARE(sidebar.find(u"deviceSpinner"_s)->isVisible(), refreshing);
        QCOMPARE(sidebar.find(u"refreshButton"_s)->isEnabled(), !refreshing);

        QCOMPARE(sidebar.find(u"storageLabel"_s)->property("text").toString(), storage);
        QQuickItem* bar = sidebar.find(u"storageBar"_s);
        // Guards the next comparison: with a bar of width 0, each fraction would give 0 and the
        // check of the fill would prove nothing.
        QVERIFY(bar->width() > 100);
        // The expected width is a fraction of the bar's real width, so a bar 200 wide with a fill
        // of 0.25 needs 50. QCOMPARE allows for rounding in floating-point values, but an expected
        // 0 must be exactly 0.
        QCOMPARE(fillWidth(bar), bar->width() * fill);

        QQuickItem* modelLabel = sidebar.find(u"modelLabel"_s);
        // The text is compared just for a visible label; what a hidden one holds is left open.
        QCOMPARE(modelLabel->isVisible(), !model.isEmpty());
        if (!model.isEmpty()) {
            QCOMPARE(modelLabel->property("text").toString(), model);
            QVERIFY(drawsLiterally(modelLabel));
        }
        QCOMPARE(sidebar.find(u"deviceStatusMessage"_s)->isVisible(), messageShown);
    }

    void statusMessageKeepsToTwoLinesAndGoesWhenAPhoneConnects() {
        ShownView sidebar(u"SidebarView { }"_s, sidebarWindow);
        QVERIFY(sidebar.root);
        AppState* state = sidebar.state();
        // The text is far longer than two lines of a 240-wide window can hold, so it has to be
        // cut.
        state->setDeviceStatusMessage(
            u"adb could not be started: the tool was found but refused to run with the "
            u"options given, so no device list could be read from it at all today"_s);
        QQuickItem* message = sidebar.find(u"deviceStatusMessage"_s);
        QVERIFY(message->isVisible());
        QCOMPARE(message->property("lineCount").toInt(), 2);
        // Two lines alone could mean that the text happened to fit. Being truncated as well shows
        // that the limit was applied.
        QVERIFY(message->property("truncated").toBool());

        // The test does not clear the message itself, so its disappearance has to follow from the
        // connection.
        state->setDevice(phone(u"R58"_s, u"Pixel"_s, 1, 2));
        QVERIFY(!message->isVisible());
    }

    void refreshButtonRefreshesWithTheSpinner() {
        // Declared before the view so that it is destroyed after it, and the scripted adb is there
        // for as long as the view may use it.
        ScriptADB adb(ScriptADB::connectedPhone());
        ShownView sidebar(u"SidebarView { }"_s, sidebarWindow);
        QVERIFY(sidebar.root);
        QQuickItem* button = sidebar.find(u"refreshButton"_s);
        QCOMPARE(button->property("toolTipText").toString(), u"Refresh connected Android device"_s);

        // mouseClick takes window coordinates, so the button's centre is mapped to the scene
        // first.
        QTest::mouseClick(sidebar.views.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        // The refresh must be marked as running by the time the click returns, and must not have
        // finished within it, or this check and the two after it fail.
        QVERIFY(sidebar.state()->isRefreshingDevice());
        QVERIFY(!button->isEnabled());
        QCOMPARE(sidebar.find(u"deviceStatusText"_s)->property("text").toString(), u"Checking…"_s);

        // QTRY_VERIFY keeps the event loop running until the condition holds or its timeout
        // passes; a plain QVERIFY would look before the result could arrive.
        QTRY_VERIFY(!sidebar.state()->isRefreshingDevice());
        QVERIFY(button->isEnabled());
        // The test set no device itself, so title, status and model can only have come through the
        // refresh.
        QCOMPARE(sidebar.find(u"deviceTitle"_s)->property("text").toString(), u"R58M123"_s);
        QCOMPARE(sidebar.find(u"deviceStatusText"_s)->property("text").toString(), u"Connected"_s);
        QCOMPARE(sidebar.find(u"modelLabel"_s)->property("text").toString(), u"Pixel 7"_s);
    }

    void clickingAShortcutHighlightsItAndBrowsesItsFolder() {
        ShownView sidebar(u"SidebarView { }"_s, sidebarWindow);
        QVERIFY(sidebar.root);
        AppState* state = sidebar.state();
        // Row i is taken to show shortcut i, so the view must list the rows in the order of the
        // state's shortcuts.
        const QList<QQuickItem*> rows = sidebar.all(u"shortcutRow"_s);
        QCOMPARE(rows.size(), state->shortcuts().size());
        // Index 2 is used below. It also differs from the row selected at the start, so the
        // selection really has to move.
        QVERIFY(rows.size() >= 3);
        // The start state selects the first shortcut.
        QVERIFY(rows[0]->property("selected").toBool());

        const StorageShortcut& target = state->shortcuts().at(2);
        QCOMPARE(rows[2]->property("toolTipText").toString(), u"Browse "_s + target.title);
        // The click lands 4 pixels inside the right edge rather than in the middle, so the row has
        // to take clicks that far out.
        QTest::mouseClick(
            sidebar.views.window(), Qt::LeftButton, {},
            rows[2]->mapToScene(QPointF(rows[2]->width() - 4, rows[2]->height() / 2)).toPoint());

        QCOMPARE(state->selectedShortcutID(), std::optional<QUuid>(target.id));
        // Checking each row also shows that the first one lost its selection.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->property("selected").toBool(), i == 2);
        // Without a phone the browse ends at once with its message for the phone pane.
        QCOMPARE(sidebar.view.androidBrowseError(), u"Connect an Android device to browse storage."_s);
        // The path moves to the shortcut's folder although the browse itself failed.
        QCOMPARE(state->androidCurrentPath(), target.path);
    }

    // Index 1 is used because the first shortcut is selected from the start; a view that ignored
    // the change would then fail. -1 stands for no selection.
    void loadingSpinnerOnlyOnTheSelectedRow_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("loading");
        QTest::newRow("loading the selected row") << 1 << true;
        QTest::newRow("selected, not loading") << 1 << false;
        QTest::newRow("loading, nothing selected") << -1 << true;
    }
    void loadingSpinnerOnlyOnTheSelectedRow() {
        QFETCH(int, selected);
        QFETCH(bool, loading);
        ShownView sidebar(u"SidebarView { }"_s, sidebarWindow);
        QVERIFY(sidebar.root);
        AppState* state = sidebar.state();
        // The sign is tested first because at() must not be called with -1.
        state->setSelectedShortcutID(selected < 0 ? std::nullopt
                                                  : std::optional<QUuid>(state->shortcuts().at(selected).id));
        state->setIsLoadingAndroid(loading);

        const QList<QQuickItem*> rows = sidebar.all(u"shortcutRow"_s);
        const QString highlight = themeColour(AppTheme::Name::accentSoft);
        // With selected at -1 no index matches, so each row is expected to have neither highlight
        // nor spinner, even while loading.
        for (int i = 0; i < rows.size(); ++i) {
            const bool isSelected = i == selected;
            // Comparing the match with isSelected checks both directions: the selected row has the
            // highlight and the others do not.
            QCOMPARE(colour(rows[i]->property("background").value<QQuickItem*>()) == highlight, isSelected);
            // The spinner is looked up inside its own row, because the same name occurs in each of
            // them.
            QCOMPARE(sidebar.findIn(rows[i], u"shortcutSpinner"_s)->isVisible(), isSelected && loading);
        }
    }
};

// Creates the application object and runs the tests. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
