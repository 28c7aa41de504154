#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// Draws the window's symbols for `image://icon/<name>/<weight>/<colour>`: the name's Material
// Symbol (IconNames) at the weight "regular", "medium", "semibold" or "bold", rendered at the
// requested size and tinted with the colour (hex, "rrggbb" or "aarrggbb"; its alpha is kept).
// A name the table does not know gives a transparent image.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Makes `image://icon/...` available to the engine's QML.
    static void install(QQmlEngine& engine);
};
