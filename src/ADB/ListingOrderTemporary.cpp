// Temporary stand-in until the listing branch is merged; removed then.
#include "ADB/ADBClient.h"

#include <QCollator>

#include <algorithm>

void ADBClient::sortInListingOrder(QList<FileItem>& items) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const FileItem& a, const FileItem& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return collator.compare(a.name, b.name) < 0;
    });
}
