#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <memory>

// Shows QML of the Pellora.Views module in a real (offscreen) window, for the view tests.
//   ViewHarness views;
//   QQuickItem* pane = views.show("FilePaneView { title: 'Mac' }");
// The text gets the module imports put in front of it; the root is sized to the window.
class ViewHarness {
public:
    explicit ViewHarness(QSize windowSize = {1280, 820});
    ~ViewHarness();

    QQmlEngine& engine() { return m_engine; }
    QQuickWindow* window() const { return m_window.get(); }

    // Creates `qml` as the window's content, with what its root is handed (its required
    // properties); fails the current test (and returns null) on errors.
    QQuickItem* show(const QString& qml, const QVariantMap& initialProperties = {});
    // The first item under the content with this objectName.
    QQuickItem* find(const QString& objectName) const;
    // Every visual descendant of `under` (the content when null) with this objectName, in drawing
    // order, after the window has laid itself out. Items a Repeater or a view creates are visual
    // children only, so find() misses them.
    QList<QQuickItem*> all(const QString& objectName, QQuickItem* under = nullptr) const;
    // The same for any item shown in a window, in a window of the harness or not.
    static QList<QQuickItem*> allIn(QQuickItem* under, const QString& objectName);
    // Layouts arrange their items when the window polishes; a grab polishes at once.
    void settle() const;
    // Where something is drawn inside `item`'s rectangle, in scene coordinates: the span of the
    // columns holding a pixel that differs from the rectangle's most common colour (its
    // background). Empty when nothing is drawn there.
    QRectF drawnSpan(const QQuickItem* item) const;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};
