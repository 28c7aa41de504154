/*
 * Turns the window around an item into a frameless, opaque one and makes its drawn title bar
 * respond to drags and double clicks. Joining a scene or changing the colour queues an attach,
 * which binds to the window, observes its state and installs one application-wide event filter.
 * That filter passes left-button presses, moves and releases to m_gestures together with a fresh
 * layout and a control test. When the gestures accept one, the window is moved by the system, or a
 * double-click action is chosen from the stored setting and the window's state and then carried
 * out.
 */
#include "Views/WindowChrome.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QSettings>

namespace {

// A macOS system preference. QSettings there also searches the global preferences, so the user's
// system-wide choice is found without the application storing it.
const QString doubleClickSettingKey = QStringLiteral("AppleActionOnDoubleClick");

// A mouse area takes its presses for itself, as the window's resize grips do.
bool isControl(const QQuickItem* item) {
    // Types are matched by name through the meta-object, which needs no private Qt Quick headers.
    // The last test catches buttons written in QML: a CloseButton.qml component gets a class name
    // that starts with CloseButton, whatever its base type.
    return item->inherits("QQuickControl") || item->inherits("QQuickMouseArea") ||
           item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") ||
           QByteArray(item->metaObject()->className()).contains("Button");
}

} // namespace

// Starts from the palette's window colour, so the first attach has a valid colour even if QML sets
// no titleBarColor.
WindowChrome::WindowChrome(QQuickItem* parent)
    : QQuickItem(parent)
    , m_color(QGuiApplication::palette().color(QPalette::Window)) {}

WindowChrome::~WindowChrome() {
    // The handlers use this object's members, so they are cut off before those members are
    // destroyed and not left to the QObject base destructor, which runs later.
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void WindowChrome::setTitleBarColor(const QColor& color) {
    if (color == m_titleBarColor)
        return;
    m_titleBarColor = color;
    Q_EMIT titleBarColorChanged();
    scheduleAttach();
}

void WindowChrome::setTitleBarHeight(qreal height) {
    // The comparison is relative, so against the initial 0 any other height counts as different: 0
    // to 28 is accepted. No new attach is needed, because layout() reads the height at each press
    // and release.
    if (qFuzzyCompare(height, m_titleBarHeight))
        return;
    m_titleBarHeight = height;
    Q_EMIT titleBarHeightChanged();
}

void WindowChrome::setWindowButtons(const QList<QQuickItem*>& buttons) {
    if (buttons == m_windowButtons)
        return;
    m_windowButtons = buttons;
    Q_EMIT windowButtonsChanged();
}

void WindowChrome::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // Sent on entering and on leaving a scene. On leaving, the window is null and attach() stops
    // after updating the colour.
    if (change == ItemSceneChange)
        scheduleAttach();
}

// One turn later, so that the item has reached its window first.
void WindowChrome::scheduleAttach() {
    // window() is read when the queued call runs, not when it is queued, so the latest window
    // counts. Having this object as context drops the call if the item is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { attach(window()); }, Qt::QueuedConnection);
}

void WindowChrome::attach(QQuickWindow* window) {
    // Done before the null check, so a colour set while the item has no window is kept for the
    // next attach. An invalid colour leaves the previous one in place.
    m_color = m_titleBarColor.isValid() ? m_titleBarColor : m_color;
    if (!window)
        return;
    if (window != m_window) {
        // The old window's handlers and any half-started drag are dropped before m_window changes;
        // otherwise a press made in the old window could move the new one.
        for (const auto& connection : std::as_const(m_observers))
            disconnect(connection);
        m_observers.clear();
        m_gestures.forgetPendingDrag();
        m_window = window;
        m_wasFullScreen = window->windowStates().testFlag(Qt::WindowFullScreen);
        m_observers.append(connect(window, &QWindow::windowStateChanged, this, [this] {
            const bool fullScreen = m_window && m_window->windowStates().testFlag(Qt::WindowFullScreen);
            // The signal also fires for minimising and maximising; comparing with the remembered
            // flag restyles only when full screen is entered or left.
            if (fullScreen != m_wasFullScreen) {
                m_wasFullScreen = fullScreen;
                applyStyle();
            }
        }));
        m_observers.append(connect(window, &QWindow::activeChanged, this, [this] {
            if (m_window && m_window->isActive())
                applyStyle();
        }));
        // The filter sits on the application and compares events with m_window, so it is installed
        // once and still serves after a change of window.
        if (!m_filtering) {
            qApp->installEventFilter(this);
            m_filtering = true;
        }
    }
    applyStyle();
}

void WindowChrome::applyStyle() {
    if (!m_window)
        return;
    const Qt::WindowFlags flags = m_window->flags() | Qt::Window | Qt::FramelessWindowHint |
                                  Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // Existing flags are kept and only added to. Skipping an equal set matters because this runs
    // at each activation, and setting flags reaches the platform window.
    if (flags != m_window->flags())
        m_window->setFlags(flags);
    QColor opaque = m_color;
    opaque.setAlphaF(1);
    m_window->setColor(opaque);
}

TitlebarLayout WindowChrome::layout() const {
    TitlebarLayout layout;
    layout.stripHeight = m_titleBarHeight;
    layout.windowWidth = m_window ? m_window->width() : 0;
    // Null and hidden buttons are left out. Rectangles are in scene coordinates, the same system
    // as the window mouse positions they are compared with.
    for (const QQuickItem* button : m_windowButtons) {
        if (button && button->isVisible())
            layout.windowButtons.append(
                button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
    }
    return layout;
}

bool WindowChrome::isControlAt(QQuickWindow* window, QPointF position) {
    if (!window)
        return false;
    QQuickItem* hit = window->contentItem();
    // Descends to the innermost visible child under the point, converting the position at each
    // level because childAt() expects the parent's own coordinates. The climb afterwards makes a
    // hit on a button's label count as the button.
    for (;;) {
        const QPointF local = hit->mapFromScene(position);
        QQuickItem* child = hit->childAt(local.x(), local.y());
        if (!child)
            break;
        hit = child;
    }
    for (const QQuickItem* item = hit; item; item = item->parentItem()) {
        if (isControl(item))
            return true;
    }
    return false;
}

bool WindowChrome::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // Each event reaches its window first, then the items; the window's turn is the one to watch.
    auto* target = qobject_cast<QWindow*>(watched);
    if (!target || !m_window)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool inWatchedWindow = target == m_window;
    const ControlHitTest overControl = [this](QPointF position) { return isControlAt(m_window, position); };

    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Qt reports a double click as press, release, double-click press, release. The count is
        // thus 1 at the first release and 2 at the second, which is where the action is decided.
        m_clickCount = type == QEvent::MouseButtonDblClick ? 2 : 1;
        m_gestures.mouseDown({mouse->position(), m_clickCount, inWatchedWindow}, layout(), overControl);
        return false;
    case QEvent::MouseMove:
        if (!mouse->buttons().testFlag(Qt::LeftButton) ||
            !m_gestures.mouseDragged(mouse->position(), inWatchedWindow))
            return false;
        // The window system takes over the drag from here, and this move is consumed so that no
        // item also reacts to it.
        m_window->startSystemMove();
        return true;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Built before the count is reset, so the click keeps its 2 while the next press starts
        // from 1.
        const TitlebarClick click{mouse->position(), m_clickCount, inWatchedWindow};
        m_clickCount = 1;
        if (!m_gestures.mouseUp(click, layout(), overControl))
            return false;
        performDoubleClickAction();
        return true;
    }
    default:
        return false;
    }
}

void WindowChrome::performDoubleClickAction() {
    const QVariant stored = QSettings().value(doubleClickSettingKey);
    // An unset preference becomes nullopt and stays distinct from a stored empty text, leaving the
    // default to doubleClickAction().
    const std::optional<QString> setting = stored.isValid() ? std::optional(stored.toString()) : std::nullopt;
    const Qt::WindowStates states = m_window->windowStates();
    WindowFrameFacts facts;
    facts.fullScreen = states.testFlag(Qt::WindowFullScreen);
    facts.platformZoomed = states.testFlag(Qt::WindowMaximized);
    facts.frame = m_window->geometry();
    if (const QScreen* screen = m_window->screen())
        facts.screenAvailable = screen->availableGeometry();
    perform(m_gestures.doubleClickAction(setting, facts));
}

void WindowChrome::perform(const TitlebarAction& action) {
    switch (action.kind) {
    case TitlebarAction::Kind::minimize:
        m_window->showMinimized();
        break;
    case TitlebarAction::Kind::leaveFullScreen:
        // Clears the full-screen bit alone: a window that is both maximised and full screen
        // returns to maximised.
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
        break;
    case TitlebarAction::Kind::setFrame:
        // A frame given to a maximised window would be overridden by the window system.
        if (m_window->windowStates().testFlag(Qt::WindowMaximized))
            m_window->showNormal();
        m_window->setGeometry(action.frame);
        break;
    case TitlebarAction::Kind::platformZoomToggle:
        zoom();
        break;
    }
}

void WindowChrome::zoom() {
    // Attaching is queued, so a zoom requested before it has run falls back to the item's current
    // window.
    QQuickWindow* target = m_window ? m_window.get() : window();
    if (!target)
        return;
    if (target->windowStates().testFlag(Qt::WindowMaximized))
        target->showNormal();
    else
        target->showMaximized();
}
