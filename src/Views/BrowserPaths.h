#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Path rules the browser panes apply themselves.
class BrowserPaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The phone folder above `path`. The storage's top folder, under either of its names, and
    // anything at most one level deep go back to "/sdcard".
    Q_INVOKABLE static QString parentAndroidPath(const QString& path);
};
