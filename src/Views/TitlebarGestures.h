#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The title-bar strip's drag and double-click rules, apart from any window, so that they can be
// tested without a window manager. The window chrome feeds it the mouse events of its window and
// carries out what it answers.

// Where the strip and its buttons are, in window coordinates (origin top left).
struct TitlebarLayout {
    double stripHeight = 0;
    double windowWidth = 0;
    QList<QRectF> windowButtons; // close, minimise, zoom
};

// A mouse-down or mouse-up as the rules see it.
struct TitlebarClick {
    QPointF position; // window coordinates
    int clickCount = 1;
    bool inWatchedWindow = true;
};

// Whether a control (or a view named as a button) lies under a window position.
using ControlHitTest = std::function<bool(QPointF)>;

// What the window is like when a double click asks for the title bar's action.
struct WindowFrameFacts {
    bool fullScreen = false;
    bool platformZoomed = false; // maximised by the window system
    QRect frame;
    std::optional<QRect> screenAvailable; // the screen less its panels; none without a screen
};

// What the window should do on a double click in the strip.
struct TitlebarAction {
    enum class Kind { minimize, leaveFullScreen, setFrame, platformZoomToggle };
    Kind kind = Kind::platformZoomToggle;
    QRect frame; // for setFrame

    bool operator==(const TitlebarAction&) const = default;
};

class TitlebarGestures {
public:
    // A press must move farther than this before it drags the window.
    static constexpr double dragThreshold = 4;
    // The right-most strip where the toolbar buttons sit.
    static constexpr double toolbarWidth = 190;

    // The strip test shared by drags (one click) and double clicks (two).
    static bool acceptsClick(const TitlebarClick& click, int requiredClicks, const TitlebarLayout& layout,
                             const ControlHitTest& isOverControl);
    static bool isOverWindowButton(QPointF position, const TitlebarLayout& layout);
    static bool isOverToolbarControl(QPointF position, const TitlebarLayout& layout,
                                     const ControlHitTest& isOverControl);

    // A left mouse-down; it never consumes the event.
    void mouseDown(const TitlebarClick& click, const TitlebarLayout& layout,
                   const ControlHitTest& isOverControl);
    // A left-button drag; true when the window drag starts now (the event is then consumed).
    bool mouseDragged(QPointF position, bool inWatchedWindow);
    // A left mouse-up; true when the double-click action is due (the event is then consumed).
    bool mouseUp(const TitlebarClick& click, const TitlebarLayout& layout,
                 const ControlHitTest& isOverControl);

    // The double-click action for the system's double-click setting (none: "Maximize").
    TitlebarAction doubleClickAction(const std::optional<QString>& setting, const WindowFrameFacts& window);

    // The window was given to another chrome, or back: forget a half-made drag.
    void forgetPendingDrag() { m_pendingDrag.reset(); }

    bool hasPendingDrag() const { return m_pendingDrag.has_value(); }
    bool isZoomedByUs() const { return m_isZoomedByUs; }
    std::optional<QRect> frameBeforeZoom() const { return m_frameBeforeZoom; }

private:
    std::optional<QPointF> m_pendingDrag;
    std::optional<QRect> m_frameBeforeZoom;
    bool m_isZoomedByUs = false;
};
