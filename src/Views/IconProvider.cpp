/*
 * Renders an icon for each Qt Quick image request and keeps no state between requests. The id is
 * split at its slashes into name, weight and colour; the name leads through IconNames to an SVG,
 * which is drawn on a transparent image and then recoloured.
 */
#include "IconProvider.h"

#include "IconNames.h"

#include <QColor>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace {

// The symbols' own canvas, for an Image without a sourceSize.
constexpr int defaultSide = 48;

// "regular", a missing weight and an unknown one all end at 400.
int strokeWeight(const QString& weight) {
    if (weight == QLatin1String("medium"))
        return 500;
    if (weight == QLatin1String("semibold"))
        return 600;
    if (weight == QLatin1String("bold"))
        return 700;
    return 400;
}

// A side of zero or less counts as not given: 24 by 0 becomes 24 by 24, while 24 by 16 stays as it
// is.
QSize targetSize(const QSize& requested) {
    const int width = requested.width() > 0 ? requested.width() : 0;
    const int height = requested.height() > 0 ? requested.height() : 0;
    // Symbols are square: one given side decides the other.
    if (width == 0 && height == 0)
        return {defaultSide, defaultSide};
    return {width ? width : height, height ? height : width};
}

} // namespace

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    const QSize side = targetSize(requestedSize);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size)
        *size = side;

    // value() gives an empty string for a missing part where at() would assert, so an id may stop
    // after the name.
    const auto symbol = IconNames::symbol(parts.value(0));
    if (!symbol)
        return image;
    QSvgRenderer renderer(IconNames::svgPath(*symbol, strokeWeight(parts.value(1))));
    if (!renderer.isValid())
        return image;
    // A missing or unreadable colour draws the symbol in black.
    QColor colour = QColor::fromString(QLatin1Char('#') + parts.value(2));
    if (!colour.isValid())
        colour = Qt::black;

    QPainter painter(&image);
    // Keeps the square symbol undistorted when both requested sides are given and differ.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter);
    // The symbol's coverage becomes the alpha of a flat fill in the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

void IconProvider::install(QQmlEngine& engine) {
    // The engine takes ownership of the provider, so it is not deleted here.
    engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
}
