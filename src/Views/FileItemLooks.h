#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the item views derive from an item's name and path: the icon of a file, its colour and,
// for search results, the folder it lies in. The list and the grid keep tables of their own
// (the list has no image row). A tint is the name of an AppTheme colour, so QML reads it as
// AppTheme[tint] and it follows the appearance.
class FileItemLooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Look {
        QString symbol;
        QString tint;
        bool operator==(const Look&) const = default;
    };

    using QObject::QObject;

    // Files only: folders are always "folder.fill" in folderBlue.
    static Look rowLook(const QString& fileName);
    static Look gridLook(const QString& fileName);
    // The item's folder as breadcrumb segments joined with " › ".
    static QString locationLine(const QString& path);

    Q_INVOKABLE QString rowIcon(const QString& fileName) const { return rowLook(fileName).symbol; }
    Q_INVOKABLE QString rowTint(const QString& fileName) const { return rowLook(fileName).tint; }
    Q_INVOKABLE QString gridIcon(const QString& fileName) const { return gridLook(fileName).symbol; }
    Q_INVOKABLE QString gridTint(const QString& fileName) const { return gridLook(fileName).tint; }
    Q_INVOKABLE QString location(const QString& path) const { return locationLine(path); }
};
