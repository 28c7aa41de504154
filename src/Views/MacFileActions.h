#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The Mac file client's desktop operations for the item views' context menu. Their outcome is
// not reported.
class MacFileActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void open(const QString& path) const;
    Q_INVOKABLE void revealInFinder(const QString& path) const;
    Q_INVOKABLE void copyPath(const QString& path) const;
};
