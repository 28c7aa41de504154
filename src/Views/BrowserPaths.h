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

    // The phone folder above `path` (PhonePath::browsingParent).
    Q_INVOKABLE static QString parentAndroidPath(const QString& path);
};
