#include "support/ViewHarness.h"

#include "Models/AppState.h"
#include "Views/IconProvider.h"

#include <QQmlComponent>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

ViewHarness::ViewHarness(QSize windowSize)
    : m_window(std::make_unique<QQuickWindow>()) {
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    IconProvider::install(m_engine);
    static const bool registered = [] {
        AppState::registerQmlType();
        return true;
    }();
    Q_UNUSED(registered);
    m_window->resize(windowSize);
    m_window->show();
}

ViewHarness::~ViewHarness() {
    m_root.reset();
    // Qt Quick keeps the images of destroyed items in its pixmap cache, and their textures in the
    // scene graph, until the process ends, after the scene graph is gone, so they would be lost at
    // exit: let the window drop them while it still can.
    m_window->releaseResources();
    m_window->grabWindow();
    m_window.reset();
}

QQuickItem* ViewHarness::show(const QString& qml) {
    m_root.reset();
    QQmlComponent component(&m_engine);
    component.setData(
        QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Pellora.Views\n").toUtf8() +
            qml.toUtf8(),
        QUrl(QStringLiteral("qrc:/tests/inline.qml")));
    QObject* created = component.create();
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        delete created;
        QTest::qFail(qPrintable(QStringLiteral("QML did not load: ") + component.errorString()), __FILE__,
                     __LINE__);
        return nullptr;
    }
    m_root.reset(item);
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    return item;
}

QQuickItem* ViewHarness::find(const QString& objectName) const {
    return m_root ? m_root->findChild<QQuickItem*>(objectName) : nullptr;
}

namespace {

void collectNamed(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        collectNamed(child, objectName, found);
    }
}

} // namespace

QList<QQuickItem*> ViewHarness::all(const QString& objectName, QQuickItem* under) const {
    settle();
    QList<QQuickItem*> found;
    if (QQuickItem* start = under ? under : m_root.get())
        collectNamed(start, objectName, found);
    return found;
}

void ViewHarness::settle() const {
    m_window->grabWindow();
}
