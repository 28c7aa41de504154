#pragma once

#include "Views/ViewState.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// The dual browser's keyboard shortcuts: Ctrl+A selects every visible item of the focused side,
// Escape clears that side's selection. An application event filter sees each key press before
// any item does, so the shortcuts work wherever the keyboard focus sits, except in a text field.
// The filter is installed while this item is on screen (in a window and visible) and removed
// when it leaves.
class KeyShortcuts : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewState* viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

public:
    explicit KeyShortcuts(QQuickItem* parent = nullptr);
    ~KeyShortcuts() override;

    ViewState* viewState() const { return m_viewState; }
    void setViewState(ViewState* viewState);
    bool installed() const { return m_installed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void viewStateChanged();
    void installedChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // True when the key press is one of the shortcuts and has been acted on.
    bool handleKeyPress(const QKeyEvent& event);
    void updateInstalled();

    QPointer<ViewState> m_viewState;
    bool m_installed = false;
};
