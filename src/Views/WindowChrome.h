#pragma once

#include "Views/TitlebarGestures.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Styles the window it sits in and gives the app-drawn title-bar strip the platform's title-bar
// behaviour: a drag there moves the window, a double click zooms, restores or minimises it. The
// window is frameless, so the strip and its close, minimise and zoom buttons are drawn by the
// root view; it names them here. The item itself draws nothing.
class WindowChrome : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor titleBarColor READ titleBarColor WRITE setTitleBarColor NOTIFY titleBarColorChanged)
    Q_PROPERTY(qreal titleBarHeight READ titleBarHeight WRITE setTitleBarHeight NOTIFY titleBarHeightChanged)
    Q_PROPERTY(QList<QQuickItem*> windowButtons READ windowButtons WRITE setWindowButtons NOTIFY
                   windowButtonsChanged)

public:
    explicit WindowChrome(QQuickItem* parent = nullptr);
    ~WindowChrome() override;

    QColor titleBarColor() const { return m_titleBarColor; }
    void setTitleBarColor(const QColor& color);
    qreal titleBarHeight() const { return m_titleBarHeight; }
    void setTitleBarHeight(qreal height);
    QList<QQuickItem*> windowButtons() const { return m_windowButtons; }
    void setWindowButtons(const QList<QQuickItem*>& buttons);

    // The platform's zoom toggle: what the zoom button does.
    Q_INVOKABLE void zoom();

    QQuickWindow* watchedWindow() const { return m_window; }
    const TitlebarGestures& gestures() const { return m_gestures; }

    // Whether the item under a window position, or one of its ancestors, is a control or is named
    // as a button.
    static bool isControlAt(QQuickWindow* window, QPointF position);

Q_SIGNALS:
    void titleBarColorChanged();
    void titleBarHeightChanged();
    void windowButtonsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleAttach();
    void attach(QQuickWindow* window);
    void applyStyle();
    void performDoubleClickAction();
    void perform(const TitlebarAction& action);
    TitlebarLayout layout() const;

    QColor m_titleBarColor;
    QColor m_color; // the colour last attached with
    qreal m_titleBarHeight = 0;
    QList<QQuickItem*> m_windowButtons;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_observers;
    bool m_filtering = false;
    bool m_wasFullScreen = false;
    int m_clickCount = 1; // of the press now held: Qt reports a second press as a double click
    TitlebarGestures m_gestures;
};
