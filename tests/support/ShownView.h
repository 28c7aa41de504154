#pragma once

#include "Views/ViewState.h"
#include "support/ViewHarness.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QQuickItem>
#include <QString>

// Whether a text item draws its text as it is, tags and all, rather than as markup. Only for
// texts short enough not to be elided.
inline bool drawsLiterally(QQuickItem* text) {
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    const qreal literalWidth = metrics.horizontalAdvance(text->property("text").toString());
    return text->property("contentWidth").toReal() >= 0.9 * literalWidth;
}

// One view of the Pellora.Views module shown offscreen with a real window state of its own:
//   ShownView sidebar(u"SidebarView { }"_s, {240, 720});
//   sidebar.view.appState()->setDevice(…);
//   sidebar.find(u"deviceTitle"_s)
// Lookups first let the window lay itself out, so sizes and positions are current.
struct ShownView {
    ViewState view;
    ViewHarness views;
    QQuickItem* root = nullptr;

    ShownView(const QString& qml, QSize windowSize)
        : views(windowSize) {
        root = views.show(qml, {{QStringLiteral("viewState"), QVariant::fromValue(&view)}});
    }

    AppState* state() const { return view.appState(); }

    QList<QQuickItem*> all(const QString& objectName) const { return views.all(objectName); }
    QQuickItem* find(const QString& objectName) const { return views.all(objectName).value(0); }
    // Within one item found before.
    QQuickItem* findIn(QQuickItem* item, const QString& objectName) const {
        return views.all(objectName, item).value(0);
    }
    void settle() const { views.settle(); }
};
