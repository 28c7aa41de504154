#include "Views/WindowGroup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

namespace {
const QUrl windowUrl(QStringLiteral("qrc:/qt/qml/Pellora/Views/AppWindow.qml"));
}

WindowGroup::WindowGroup(QQmlEngine& engine, QObject* updater, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_updater(updater) {}

WindowGroup::~WindowGroup() {
    qDeleteAll(std::exchange(m_windows, {}));
}

QQuickWindow* WindowGroup::openWindow() {
    QQmlComponent component(&m_engine, windowUrl);
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("updater"), QVariant::fromValue<QObject*>(m_updater.data())},
         {QStringLiteral("windowGroup"), QVariant::fromValue<QObject*>(this)}});
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        qWarning().noquote() << "The window could not be made:" << component.errorString();
        delete created;
        return nullptr;
    }
    // The group owns its windows, also when QML is handed one.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_windows.append(window);
    // A closed window is hidden; destroyed right after, so that its root view and state go with it.
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible && m_windows.removeOne(window))
            window->deleteLater();
    });
    return window;
}
