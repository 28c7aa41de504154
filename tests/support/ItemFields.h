#pragma once

#include "Core/Models.h"

#include <QStringList>

// One field of every item, in order, for comparing listings with a table.
inline QStringList itemNames(const QList<FileItem>& items) {
    QStringList result;
    for (const FileItem& item : items)
        result.append(item.name);
    return result;
}

inline QStringList itemPaths(const QList<FileItem>& items) {
    QStringList result;
    for (const FileItem& item : items)
        result.append(item.path);
    return result;
}
