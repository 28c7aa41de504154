// The title-bar strip's rules: which presses may drag the window, which double clicks act, and
// the zoom, restore and minimise decisions, without a window.
#include "Views/TitlebarGestures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A 1280-wide window with a 52-high strip and the three window buttons at its left.
TitlebarLayout stripLayout() {
    // The first button spans x 20 to 32 and the second starts at 40, which leaves a gap of 8 that
    // still belongs to the strip.
    return {52, 1280, {QRectF(20, 20, 12, 12), QRectF(40, 20, 12, 12), QRectF(60, 20, 12, 12)}};
}

// Stands for a strip with nothing clickable at any point; tests about controls pass their own
// function instead.
const ControlHitTest noControl = [](QPointF) { return false; };

const QRect savedFrame(100, 80, 1280, 820);
// Differs from savedFrame in position and size, so a test can tell filling the screen from
// restoring the window.
const QRect available(0, 32, 1920, 1048);

// Flags not set here keep their defaults. The tests that expect a setFrame action rely on these
// meaning neither full screen nor zoomed by the platform.
WindowFrameFacts normalWindow(QRect frame = savedFrame) {
    WindowFrameFacts facts;
    facts.frame = frame;
    facts.screenAvailable = available;
    return facts;
}

// The default point is clear of the window buttons and the toolbar area, so this single press
// leaves a drag pending. The braces hold the position, the click count and whether the press was
// in the watched window.
void pressInStrip(TitlebarGestures& gestures, QPointF at = {400, 26}) {
    gestures.mouseDown({at, 1, true}, stripLayout(), noControl);
}

} // namespace

// Lets an action be used as a column type in the tables below.
Q_DECLARE_METATYPE(TitlebarAction)

class TitlebarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The required count is 1 where a press may start a drag and 2 where a double click is to act.
    // It must be met exactly: a count of 2 does not satisfy 1, nor 3 satisfy 2.
    void stripAcceptsClicks_data() {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<int>("clickCount");
        QTest::addColumn<int>("required");
        QTest::addColumn<bool>("inWatchedWindow");
        QTest::addColumn<bool>("overControl");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("single click in the strip") << QPointF(400, 26) << 1 << 1 << true << false << true;
        QTest::newRow("double click in the strip") << QPointF(400, 26) << 2 << 2 << true << false << true;
        QTest::newRow("second click of a double, for a drag")
            << QPointF(400, 26) << 2 << 1 << true << false << false;
        QTest::newRow("single click, for a double click")
            << QPointF(400, 26) << 1 << 2 << true << false << false;
        QTest::newRow("triple click") << QPointF(400, 26) << 3 << 2 << true << false << false;
        QTest::newRow("another window") << QPointF(400, 26) << 1 << 1 << false << false << false;
        // The lower edge is exclusive: with a height of 52, a point at 51.5 is inside and one at
        // 52 is already content.
        QTest::newRow("last row of the strip") << QPointF(400, 51.5) << 1 << 1 << true << false << true;
        QTest::newRow("first row of the content") << QPointF(400, 52) << 1 << 1 << true << false << false;
        QTest::newRow("on the close button") << QPointF(26, 26) << 1 << 1 << true << false << false;
        QTest::newRow("on the zoom button") << QPointF(66, 26) << 2 << 2 << true << false << false;
        // x = 36 lies between the first button, which ends at 32, and the second, which starts at
        // 40. The buttons are excluded one by one and not as a block.
        QTest::newRow("between two window buttons") << QPointF(36, 26) << 1 << 1 << true << false << true;
        // 1280 - 190 = 1090, and that edge belongs to the toolbar area, so 1090 is refused and
        // 1089.5 is accepted.
        QTest::newRow("toolbar area starts 190 from the right")
            << QPointF(1090, 26) << 1 << 1 << true << false << false;
        QTest::newRow("just left of the toolbar area")
            << QPointF(1089.5, 26) << 1 << 1 << true << false << true;
        QTest::newRow("over a control") << QPointF(400, 26) << 2 << 2 << true << true << false;
    }
    void stripAcceptsClicks() {
        QFETCH(QPointF, position);
        QFETCH(int, clickCount);
        QFETCH(int, required);
        QFETCH(bool, inWatchedWindow);
        QFETCH(bool, overControl);
        QFETCH(bool, accepted);
        const ControlHitTest hitTest = [&](QPointF at) {
            // The hit test sees the same point the click has.
            return overControl && at == position;
        };
        QCOMPARE(TitlebarGestures::acceptsClick({position, clickCount, inWatchedWindow}, required,
                                                stripLayout(), hitTest),
                 accepted);
    }

    // Distances are measured from the press at (400, 26), and a drag needs more than 4.
    void dragStartsBeyondFourPoints_data() {
        QTest::addColumn<QPointF>("moveTo");
        QTest::addColumn<bool>("starts");
        QTest::newRow("still") << QPointF(400, 26) << false;
        QTest::newRow("4 points across") << QPointF(404, 26) << false;
        // 2.4 across and 3.2 down: 5.76 + 10.24 = 16, a distance of 4, which is not yet beyond the
        // limit.
        QTest::newRow("3-4-5 triangle, exactly 4 away") << QPointF(402.4, 29.2) << false;
        QTest::newRow("just beyond 4") << QPointF(404.01, 26) << true;
        // Neither direction exceeds 4, but the distance is the root of 18, about 4.24. A check of
        // each axis alone would miss this drag.
        QTest::newRow("diagonal 3 and 3") << QPointF(403, 29) << true;
    }
    void dragStartsBeyondFourPoints() {
        QFETCH(QPointF, moveTo);
        QFETCH(bool, starts);
        TitlebarGestures gestures;
        pressInStrip(gestures);
        QCOMPARE(gestures.mouseDragged(moveTo, true), starts);
        // A started drag is over; a small movement leaves the press waiting.
        QCOMPARE(gestures.hasPendingDrag(), !starts);
    }

    // One object goes through all the cases, so each step also shows that nothing left by the step
    // before can start a drag.
    void dragNeedsAQualifyingPress() {
        TitlebarGestures gestures;
        QVERIFY(!gestures.mouseDragged({500, 26}, true)); // no press at all

        // This hit test reports a control at each point, so a press that would otherwise qualify
        // is refused.
        gestures.mouseDown({{400, 26}, 1, true}, stripLayout(), [](QPointF) { return true; });
        QVERIFY(!gestures.mouseDragged({500, 26}, true)); // pressed on a control

        pressInStrip(gestures);
        QVERIFY(!gestures.mouseDragged({500, 26}, false)); // moving in another window
        // Whatever the earlier press left behind, a press with a count of 2 must leave no drag
        // pending; otherwise a double click with a slight movement would drag the window.
        gestures.mouseDown({{400, 26}, 2, true}, stripLayout(), noControl);
        QVERIFY(!gestures.mouseDragged({500, 26}, true)); // the second press of a double click

        pressInStrip(gestures);
        // The release returns false because a single click triggers no action, and it also drops
        // the pending press, which the next line checks.
        QVERIFY(!gestures.mouseUp({{400, 26}, 1, true}, stripLayout(), noControl));
        QVERIFY(!gestures.mouseDragged({500, 26}, true)); // released before moving
    }

    // No press comes first: the release is judged from its own position and count. The refused
    // ones lie below the strip, in the toolbar area beyond x = 1090, and in the strip with a count
    // of 1.
    void mouseUpActsOnlyForDoubleClicksInTheStrip() {
        TitlebarGestures gestures;
        QVERIFY(gestures.mouseUp({{400, 26}, 2, true}, stripLayout(), noControl));
        QVERIFY(!gestures.mouseUp({{400, 300}, 2, true}, stripLayout(), noControl));
        QVERIFY(!gestures.mouseUp({{1200, 26}, 2, true}, stripLayout(), noControl));
        QVERIFY(!gestures.mouseUp({{400, 26}, 1, true}, stripLayout(), noControl));
    }

    void firstDoubleClickAction_data() {
        QTest::addColumn<QString>("setting"); // null: nothing stored
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("platformZoomed");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<TitlebarAction>("action");
        // Tells whether the gestures must afterwards hold a saved frame to return to.
        QTest::addColumn<bool>("zoomedByUs");
        using Kind = TitlebarAction::Kind;
        const TitlebarAction fill{Kind::setFrame, available};
        QTest::newRow("Minimize") << u"Minimize"_s << false << false << true
                                  << TitlebarAction{Kind::minimize, {}} << false;
        // The setting to minimise is looked at before the window's state, so it wins over leaving
        // full screen.
        QTest::newRow("Minimize in full screen")
            << u"Minimize"_s << true << false << true << TitlebarAction{Kind::minimize, {}} << false;
        QTest::newRow("nothing stored") << QString() << false << false << true << fill << true;
        QTest::newRow("Maximize") << u"Maximize"_s << false << false << true << fill << true;
        // An unknown value behaves like no value at all: the window fills the screen.
        QTest::newRow("a foreign value") << u"Shade"_s << false << false << true << fill << true;
        // Leaving full screen is no zoom of ours, so no frame is remembered for a later restore.
        QTest::newRow("full screen") << QString() << true << false << true
                                     << TitlebarAction{Kind::leaveFullScreen, {}} << false;
        // The platform did this zoom and knows the frame to return to, so it is asked to toggle
        // back and nothing is saved here.
        QTest::newRow("zoomed by the zoom button") << u"Maximize"_s << false << true << true
                                                   << TitlebarAction{Kind::platformZoomToggle, {}} << false;
        // Without a screen there is no area to fill, so the platform has to zoom, but the frame is
        // still saved and the zoom counts as ours.
        QTest::newRow("no screen") << QString() << false << false << false
                                   << TitlebarAction{Kind::platformZoomToggle, {}} << true;
    }
    void firstDoubleClickAction() {
        QFETCH(QString, setting);
        QFETCH(bool, fullScreen);
        QFETCH(bool, platformZoomed);
        QFETCH(bool, onScreen);
        QFETCH(TitlebarAction, action);
        QFETCH(bool, zoomedByUs);
        WindowFrameFacts facts = normalWindow();
        facts.fullScreen = fullScreen;
        facts.platformZoomed = platformZoomed;
        if (!onScreen)
            facts.screenAvailable.reset();
        // A new object for each row, so that this is its first double click and no earlier zoom
        // affects the result.
        TitlebarGestures gestures;
        QCOMPARE(gestures.doubleClickAction(setting.isNull() ? std::nullopt : std::optional(setting), facts),
                 action);
        QCOMPARE(gestures.isZoomedByUs(), zoomedByUs);
        // The flag and the saved frame go together: there is a frame exactly when the zoom is
        // ours.
        QCOMPARE(gestures.frameBeforeZoom(), zoomedByUs ? std::optional(savedFrame) : std::nullopt);
    }

    void secondDoubleClickRestoresTheExactFrame() {
        TitlebarGestures gestures;
        // doubleClickAction returns a decision and does not move a window, so the test plays the
        // window's part and passes the filled frame to the next call. The extra parentheses keep
        // the macro from splitting the braces at their comma.
        QCOMPARE(gestures.doubleClickAction(std::nullopt, normalWindow()),
                 (TitlebarAction{TitlebarAction::Kind::setFrame, available}));
        QCOMPARE(gestures.doubleClickAction(std::nullopt, normalWindow(available)),
                 (TitlebarAction{TitlebarAction::Kind::setFrame, savedFrame}));
        // The restore uses up the saved frame, so a later double click cannot jump back to an old
        // position.
        QVERIFY(!gestures.isZoomedByUs());
        QVERIFY(!gestures.frameBeforeZoom());
        // And the cycle starts over.
        QCOMPARE(gestures.doubleClickAction(std::nullopt, normalWindow()),
                 (TitlebarAction{TitlebarAction::Kind::setFrame, available}));
    }

    void dragAfterOurZoomForgetsTheSavedFrame_data() {
        QTest::addColumn<bool>("platformZoomed");
        QTest::addColumn<TitlebarAction>("next");
        QTest::newRow("zooms again from where it was dragged")
            << false << TitlebarAction{TitlebarAction::Kind::setFrame, available};
        QTest::newRow("platform still reports it zoomed")
            << true << TitlebarAction{TitlebarAction::Kind::platformZoomToggle, {}};
    }
    void dragAfterOurZoomForgetsTheSavedFrame() {
        QFETCH(bool, platformZoomed);
        QFETCH(TitlebarAction, next);
        TitlebarGestures gestures;
        // Called for its effect on the state: the zoom is now ours and savedFrame is remembered.
        gestures.doubleClickAction(std::nullopt, normalWindow());
        pressInStrip(gestures);
        // 20 to the right is well beyond the limit of 4, so a drag starts. From then on the user
        // has chosen a new place for the window, and the old frame must not be restored.
        QVERIFY(gestures.mouseDragged({420, 26}, true));
        QVERIFY(!gestures.isZoomedByUs());
        QVERIFY(!gestures.frameBeforeZoom());

        // The window still has the size of the filled screen but stands elsewhere, so the same
        // size alone must not be taken for our zoom.
        WindowFrameFacts facts = normalWindow(QRect(300, 200, 1920, 1048));
        facts.platformZoomed = platformZoomed;
        // With our zoom forgotten, this counts as a first double click: fill the screen, or leave
        // it to the platform if that reports the window as zoomed.
        QCOMPARE(gestures.doubleClickAction(std::nullopt, facts), next);
    }

    // Minimising neither restores nor forgets, so after the window comes back a double click can
    // still return it to the frame it had before the zoom.
    void minimiseLeavesTheZoomState() {
        TitlebarGestures gestures;
        gestures.doubleClickAction(std::nullopt, normalWindow());
        QCOMPARE(gestures.doubleClickAction(u"Minimize"_s, normalWindow(available)),
                 (TitlebarAction{TitlebarAction::Kind::minimize, {}}));
        QVERIFY(gestures.isZoomedByUs());
        QCOMPARE(gestures.frameBeforeZoom(), std::optional(savedFrame));
    }
};

// The decisions use plain geometry values, so no GUI application is needed.
QTEST_GUILESS_MAIN(TitlebarTest)
#include "tst_titlebar.moc"
