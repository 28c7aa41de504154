#include "Views/KeyShortcuts.h"

#include "Views/ViewState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Typing in a text field keeps Ctrl+A and Escape; so does an open menu or popup that holds the
// focus (Escape closes it).
bool focusKeepsKeys() {
    const QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    if (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))
        return true;
    for (auto* item = qobject_cast<const QQuickItem*>(focus); item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

bool isSelectAll(const QKeyEvent& event) {
    if (!event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    // The key's own character, whatever Shift or other modifiers make of the text.
    const int key = event.key();
    if (key <= 0 || key > 0xFFFF)
        return false;
    return QChar(char16_t(key)).toLower() == QLatin1Char('a');
}

} // namespace

KeyShortcuts::KeyShortcuts(QQuickItem* parent)
    : QQuickItem(parent) {}

KeyShortcuts::~KeyShortcuts() {
    if (m_installed)
        QCoreApplication::instance()->removeEventFilter(this);
}

void KeyShortcuts::setViewState(ViewState* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    Q_EMIT viewStateChanged();
}

void KeyShortcuts::componentComplete() {
    QQuickItem::componentComplete();
    updateInstalled();
}

void KeyShortcuts::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateInstalled();
}

void KeyShortcuts::updateInstalled() {
    const bool onScreen = isComponentComplete() && window() && isVisible();
    if (onScreen == m_installed)
        return;
    if (onScreen)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = onScreen;
    Q_EMIT installedChanged();
}

bool KeyShortcuts::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches its window first and is then passed on to items; look at it once, and
    // only in this browser's own window: every window has its own state and its own filter, and
    // keys of other windows (dialogs among them) are theirs.
    if (event->type() == QEvent::KeyPress && watched == window())
        return handleKeyPress(static_cast<const QKeyEvent&>(*event));
    return false;
}

bool KeyShortcuts::handleKeyPress(const QKeyEvent& event) {
    if (!m_viewState || focusKeepsKeys())
        return false;
    const int side = m_viewState->focusedBrowserSide();
    if (isSelectAll(event)) {
        m_viewState->selectAllVisible(side);
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        m_viewState->clearSelection(side);
        return true;
    }
    return false;
}
