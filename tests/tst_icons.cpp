// The window's symbols: the name table, the embedded SVGs and the image provider.
#include "Core/Models.h"
#include "Views/IconNames.h"
#include "Views/IconProvider.h"
#include "support/ViewHarness.h"

#include <QFile>
#include <QQuickImageProvider>
#include <QSvgRenderer>
#include <QTest>

namespace {

// The table test asks `svgPath` for a file at each of these, so a symbol passes only with four
// drawings.
const int weights[] = {400, 500, 600, 700};

// The symbol names the views draw.
const char* const viewSymbols[] = {
    "chevron.left",
    "chevron.right",
    "house",
    "folder",
    "folder.fill",
    "folder.badge.plus",
    "arrow.clockwise",
    "list.bullet",
    "square.grid.2x2",
    "magnifyingglass",
    "xmark.circle.fill",
    "xmark",
    "square",
    "minus.square.fill",
    "checkmark.square.fill",
    "checkmark.circle.fill",
    "circle",
    "doc.fill",
    "doc.text",
    "doc.zipper",
    "photo",
    "film",
    "music.note",
    "iphone",
    "trash",
    "sun.max",
    "moon",
    "info.circle",
};

// Calls the provider directly, with no QML engine and a fresh instance each time, so no state held
// in a provider carries over between requests. `reported` receives the size that the provider
// writes through its out-parameter.
QImage request(const QString& id, QSize requested, QSize* reported = nullptr) {
    IconProvider provider;
    QSize size;
    QImage image = provider.requestImage(id, &size, requested);
    if (reported)
        *reported = size;
    // Colour channels are compared with the tint later, so they must not be scaled by alpha. In a
    // premultiplied format, a red of 0xff at alpha 0x80 would read as about 0x80.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The summed alpha of the image: how much of it the symbol covers.
qint64 coverage(const QImage& image) {
    // A fully opaque 20×20 image sums to 20 · 20 · 255 = 102000, a fully transparent one to 0.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

} // namespace

// The class holds no fields, so the tests can run in any order or alone. A failed check returns
// from its test function at once, so the lines after it can rely on it.
class IconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `viewSymbols` is kept by hand: a symbol newly drawn by a view is covered here only once it
    // is added to that list. The shortcuts' symbols are read from the data itself.
    void everyNameTheWindowDrawsIsInTheTable() {
        QStringList used;
        for (const char* name : viewSymbols)
            used.append(QLatin1String(name));
        for (const StorageShortcut& shortcut : MockData::shortcuts())
            used.append(shortcut.systemImage);
        for (const QString& name : used)
            QVERIFY2(IconNames::symbol(name).has_value(), qPrintable(name));
    }

    void everyTableEntryHasAnSvgAtEveryWeight() {
        for (const QString& name : IconNames::names()) {
            const auto symbol = IconNames::symbol(name);
            // Must precede the dereferences below, as the lookup gives an empty optional for a
            // name it doesn't know.
            QVERIFY2(symbol, qPrintable(name));
            // Holds in both directions: "folder.fill" must be marked filled, while "folder" and
            // "folder.badge.plus" must not.
            QCOMPARE(symbol->filled, name.endsWith(QLatin1String(".fill")));
            for (int weight : weights) {
                const QString path = IconNames::svgPath(*symbol, weight);
                // Checked before parsing, so that a missing file is reported apart from one that
                // can't be rendered.
                QVERIFY2(QFile::exists(path), qPrintable(name + QLatin1String(" → ") + path));
                QVERIFY2(QSvgRenderer(path).isValid(), qPrintable(path));
            }
        }
    }

    // An id reads name/weight/tint. Six hex digits give an opaque tint; with eight, the first two
    // are the alpha, so 80ff8000 is orange at alpha 0x80.
    void rendersAtTheRequestedSizeInTheTint_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("filled, opaque") << QStringLiteral("folder.fill/semibold/3366cc") << QSize(26, 26)
                                        << QSize(26, 26) << QColor(0x33, 0x66, 0xcc);
        QTest::newRow("outline, translucent")
            << QStringLiteral("chevron.left/regular/80ff8000") << QSize(40, 40) << QSize(40, 40)
            << QColor(0xff, 0x80, 0x00, 0x80);
        // A height of 0 leaves that side open, and the square symbol takes it from the width: 30×0
        // becomes 30×30.
        QTest::newRow("width only") << QStringLiteral("trash/bold/ffffff") << QSize(30, 0) << QSize(30, 30)
                                    << QColor(Qt::white);
        QTest::newRow("no size: the symbol's own")
            << QStringLiteral("iphone/medium/000000") << QSize() << QSize(48, 48) << QColor(Qt::black);
    }
    void rendersAtTheRequestedSizeInTheTint() {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QFETCH(QColor, tint);
        QSize reported;
        const QImage image = request(id, requested, &reported);
        QCOMPARE(image.size(), expected);
        QCOMPARE(reported, expected);

        int drawn = 0;
        int clear = 0;
        int strongestAlpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                strongestAlpha = std::max(strongestAlpha, qAlpha(pixel));
                clear += qAlpha(pixel) == 0;
                // Faint edge pixels lose colour precision to premultiplication.
                if (qAlpha(pixel) < 64)
                    continue;
                ++drawn;
                // At the lowest alpha let through, 64, one premultiplied step is worth about 255 /
                // 64 ≈ 4 colour levels, so rounding can shift a channel by up to 2.
                QVERIFY2(qAbs(qRed(pixel) - tint.red()) <= 2 && qAbs(qGreen(pixel) - tint.green()) <= 2 &&
                             qAbs(qBlue(pixel) - tint.blue()) <= 2,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
            }
        }
        // The symbol's shape, not a filled square.
        QVERIFY(drawn > 0);
        QVERIFY(clear > 0);
        // Where the symbol fully covers a pixel, the tint's own alpha shows.
        QVERIFY2(qAbs(strongestAlpha - tint.alpha()) <= 1, qPrintable(QString::number(strongestAlpha)));
    }

    void weightAndVariantChangeTheDrawing() {
        const QSize side(48, 48);
        qint64 lighter = 0;
        // The order matters: each weight must cover strictly more than the one before. Starting
        // from 0 also makes "regular" fail if it draws nothing.
        for (const char* weight : {"regular", "medium", "semibold", "bold"}) {
            const qint64 covered = coverage(
                request(QStringLiteral("xmark/") + QLatin1String(weight) + QStringLiteral("/000000"), side));
            QVERIFY2(covered > lighter, weight);
            lighter = covered;
        }
        QVERIFY(coverage(request(QStringLiteral("folder.fill/regular/000000"), side)) >
                coverage(request(QStringLiteral("folder/regular/000000"), side)));
    }

    void unknownNamesGiveATransparentImage_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown name") << QStringLiteral("nosuch.symbol/regular/000000");
        // The table is keyed by the dotted names, so "chevron.left" is found but the underscored
        // spelling is not.
        QTest::newRow("Material name, not a window name") << QStringLiteral("chevron_left/regular/000000");
        QTest::newRow("empty") << QString();
    }
    void unknownNamesGiveATransparentImage() {
        QFETCH(QString, id);
        const QImage image = request(id, QSize(20, 20));
        QCOMPARE(image.size(), QSize(20, 20));
        // Alpha is never negative, so a zero sum means that each of the 400 pixels is fully
        // transparent.
        QCOMPARE(coverage(image), 0);
    }

    // The unknown name must pass the same checks as the known one: it gets a transparent image,
    // not a null one, which would put the item into the error state.
    void iconItemsLoadThroughTheEngine_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << QStringLiteral("folder.fill");
        QTest::newRow("unknown") << QStringLiteral("nosuch.symbol");
    }
    void iconItemsLoadThroughTheEngine() {
        QFETCH(QString, name);
        ViewHarness views;
        QQuickItem* icon = views.show(QStringLiteral("Icon { name: '%1'; color: '#cc3366'; size: 13; "
                                                     "weight: 'bold' }")
                                          .arg(name));
        QVERIFY(icon);
        // Retries while the event loop runs, since the image may not be loaded yet when `show`
        // returns.
        QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(icon->property("sourceSize").toSize(), QSize(26, 26));
        // Layouts place the symbol at its own size, not at the doubled size of its source.
        QCOMPARE(icon->implicitWidth(), 13.0);
        QCOMPARE(icon->implicitHeight(), 13.0);
        // The colour goes into the id without its '#', which in a URL would start the fragment and
        // cut the tint off the path.
        QCOMPARE(icon->property("source").toUrl(),
                 QUrl(QStringLiteral("image://icon/") + name + QStringLiteral("/bold/cc3366")));
    }
};

// Creates a GUI application, not just a core one, because the last test shows Qt Quick items.
QTEST_MAIN(IconsTest)
#include "tst_icons.moc"
