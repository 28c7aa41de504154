/*
 * Loads a piece of QML into a shown window and lets tests look up its items and measure what they
 * paint. show() replaces the current content; the lookups then walk either the QObject tree or the
 * visual tree below it. Layout is current only after a grab, which all(), allIn() and drawnSpan()
 * make themselves, while find() does not.
 */
#include "support/ViewHarness.h"

#include "Views/IconProvider.h"

#include <QHash>
#include <QImage>
#include <QQmlComponent>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

ViewHarness::ViewHarness(QSize windowSize)
    : m_window(std::make_unique<QQuickWindow>()) {
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    IconProvider::install(m_engine);
    m_window->resize(windowSize);
    m_window->show();
}

ViewHarness::~ViewHarness() {
    // The content goes before the window it is parented into; the engine, a member, outlives both.
    m_root.reset();
    m_window.reset();
}

QQuickItem* ViewHarness::show(const QString& qml, const QVariantMap& initialProperties) {
    // Items from the previous call are destroyed here, so pointers to them must not be kept across
    // show().
    m_root.reset();
    QQmlComponent component(&m_engine);
    component.setData(
        QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Pellora.Views\n").toUtf8() +
            qml.toUtf8(),
        QUrl(QStringLiteral("qrc:/tests/inline.qml")));
    QObject* created = component.createWithInitialProperties(initialProperties);
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        // Covers a root that was created but is no QQuickItem; after a load error this deletes
        // null.
        delete created;
        QTest::qFail(qPrintable(QStringLiteral("QML did not load: ") + component.errorString()), __FILE__,
                     __LINE__);
        return nullptr;
    }
    m_root.reset(item);
    // The visual parent puts the item on screen, while m_root keeps the ownership.
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    return item;
}

QQuickItem* ViewHarness::find(const QString& objectName) const {
    return m_root ? m_root->findChild<QQuickItem*>(objectName) : nullptr;
}

namespace {

// Depth first, with a parent added before its descendants; `item` itself is not tested.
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

QList<QQuickItem*> ViewHarness::allIn(QQuickItem* under, const QString& objectName) {
    if (!under || !under->window())
        return {};
    under->window()->grabWindow();
    QList<QQuickItem*> found;
    collectNamed(under, objectName, found);
    return found;
}

void ViewHarness::settle() const {
    m_window->grabWindow();
}

QRectF ViewHarness::drawnSpan(const QQuickItem* item) const {
    // One fixed pixel format makes the colours comparable as plain QRgb values.
    const QImage image = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal scale = m_window->devicePixelRatio();
    // Scene units become image pixels, widened to whole pixels and clipped to the grabbed image.
    const QRect area =
        QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() * scale,
               QSizeF(item->width(), item->height()) * scale)
            .toAlignedRect()
            .intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return {};
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    const auto differs = [&](QRgb pixel) {
        // The three channel differences are summed, so faint smoothing does not count: against
        // white, a grey of 235 gives 60 and is ignored, 234 gives 63 and counts.
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) >
               60;
    };
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (differs(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    if (first < 0)
        return {};
    // Back to scene units, with the last column included: at scale 2, columns 20 to 39 give x 10
    // and width 10. Top and height are those of the whole rectangle.
    return QRectF(first / scale, area.top() / scale, (last + 1 - first) / scale, area.height() / scale);
}
