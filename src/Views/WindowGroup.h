#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQmlEngine;
class QQuickWindow;

// The application's one window group: every window shows a fresh root view with its own state,
// start-up task, device poll and transfer queue, and opens at the default size. A closed window
// is destroyed; its state outlives it only while its queue runs.
class WindowGroup : public QObject {
    Q_OBJECT

public:
    // `updater` is handed to every window's update item.
    WindowGroup(QQmlEngine& engine, QObject* updater, QObject* parent = nullptr);
    ~WindowGroup() override;

    // Opens one more window and returns it; null, with the reason logged, when it cannot be made.
    Q_INVOKABLE QQuickWindow* openWindow();
    // The windows open now, oldest first.
    QList<QQuickWindow*> windows() const { return m_windows; }

private:
    QQmlEngine& m_engine;
    QPointer<QObject> m_updater;
    QList<QQuickWindow*> m_windows;
};
