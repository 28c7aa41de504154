#include "Views/BrowserPaths.h"

#include "ADB/ADBClient.h"

#include <QStringList>

QString BrowserPaths::parentAndroidPath(const QString& path) {
    const QString storage = QStringLiteral("/sdcard");
    const QString normalized = ADBClient::normalizePath(path);
    if (normalized == storage || normalized == QLatin1String("/storage/emulated/0"))
        return storage;
    QStringList pieces = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() <= 1)
        return storage;
    pieces.removeLast();
    return QLatin1Char('/') + pieces.join(QLatin1Char('/'));
}
