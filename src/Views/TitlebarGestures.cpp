/*
 * Decides from plain mouse facts when a press in the title strip drags the window and what a
 * double click does to it. An accepted press is kept in m_pendingDrag until a drag passes the
 * threshold, a release comes or another press replaces it. doubleClickAction() switches between
 * zoomed and saved frame by m_isZoomedByUs and m_frameBeforeZoom, which the start of a window drag
 * clears as well.
 */
#include "Views/TitlebarGestures.h"

#include <QLineF>

bool TitlebarGestures::acceptsClick(const TitlebarClick& click, int requiredClicks,
                                    const TitlebarLayout& layout, const ControlHitTest& isOverControl) {
    // The strip's lower edge lies outside it: at a height of 50, y = 49 counts and y = 50 does
    // not. The caller's hit test comes last and is asked only when the other conditions hold.
    return click.clickCount == requiredClicks && click.inWatchedWindow &&
           click.position.y() < layout.stripHeight && !isOverWindowButton(click.position, layout) &&
           !isOverToolbarControl(click.position, layout, isOverControl);
}

bool TitlebarGestures::isOverWindowButton(QPointF position, const TitlebarLayout& layout) {
    for (const QRectF& button : layout.windowButtons) {
        if (button.contains(position))
            return true;
    }
    return false;
}

bool TitlebarGestures::isOverToolbarControl(QPointF position, const TitlebarLayout& layout,
                                            const ControlHitTest& isOverControl) {
    // In a window 1000 wide, x from 810 on belongs to the toolbar.
    if (position.x() >= layout.windowWidth - toolbarWidth)
        return true;
    // Calling an empty std::function throws, so an absent hit test is taken as no control.
    return isOverControl && isOverControl(position);
}

void TitlebarGestures::mouseDown(const TitlebarClick& click, const TitlebarLayout& layout,
                                 const ControlHitTest& isOverControl) {
    // The second press of a double click has a count of 2, so it starts no drag and clears any
    // older one.
    if (acceptsClick(click, 1, layout, isOverControl))
        m_pendingDrag = click.position;
    else
        m_pendingDrag.reset();
}

bool TitlebarGestures::mouseDragged(QPointF position, bool inWatchedWindow) {
    if (!m_pendingDrag || !inWatchedWindow)
        return false;
    // A move of exactly 4 is not yet a drag; from (100, 10) to (103, 14) the distance is 5 and the
    // drag starts.
    if (QLineF(*m_pendingDrag, position).length() <= dragThreshold)
        return false;
    // One press starts one drag: later moves find no pending press and return false.
    m_pendingDrag.reset();
    // Dragged away, the window is no longer in our zoomed state.
    if (m_isZoomedByUs) {
        m_frameBeforeZoom.reset();
        m_isZoomedByUs = false;
    }
    return true;
}

bool TitlebarGestures::mouseUp(const TitlebarClick& click, const TitlebarLayout& layout,
                               const ControlHitTest& isOverControl) {
    m_pendingDrag.reset();
    return acceptsClick(click, 2, layout, isOverControl);
}

TitlebarAction TitlebarGestures::doubleClickAction(const std::optional<QString>& setting,
                                                   const WindowFrameFacts& window) {
    using Kind = TitlebarAction::Kind;
    // Any setting other than "Minimize" zooms. Minimising leaves the zoom state alone, so a later
    // double click can still restore the frame.
    if (setting.value_or(QStringLiteral("Maximize")) == QLatin1String("Minimize"))
        return {Kind::minimize, {}};
    if (window.fullScreen)
        return {Kind::leaveFullScreen, {}};
    // The frame is saved before zooming, also when no screen is known and the platform does the
    // zooming.
    if (!m_isZoomedByUs && !window.platformZoomed) {
        m_frameBeforeZoom = window.frame;
        m_isZoomedByUs = true;
        if (window.screenAvailable)
            return {Kind::setFrame, *window.screenAvailable};
        return {Kind::platformZoomToggle, {}};
    }
    // Copied out because the members are cleared before the answer is given. Nothing is saved when
    // the window system maximised the window by itself; its own toggle then undoes that.
    const std::optional<QRect> saved = m_frameBeforeZoom;
    m_frameBeforeZoom.reset();
    m_isZoomedByUs = false;
    if (saved)
        return {Kind::setFrame, *saved};
    return {Kind::platformZoomToggle, {}};
}
