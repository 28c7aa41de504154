// The `ls -la` listing: whatever the phone prints, every item is an entry of the folder listed,
// named as printed, and folders come first.
#include "ADB/ADBClient.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString output = ADBClient::decodePhoneText(fuzz::bytes(data, size));
    const QString parent = QStringLiteral("/sdcard/F");
    const QList<FileItem> items = ADBClient::parseLSLA(output, parent);
    bool fileSeen = false;
    for (const FileItem& item : items) {
        FUZZ_CHECK(item.path.startsWith(parent + u'/'));
        const QString name = item.path.sliced(parent.size() + 1);
        FUZZ_CHECK(!name.isEmpty() && !name.startsWith(u'.'));
        FUZZ_CHECK(!name.contains(u'/') && !name.contains(QChar(0)));
        FUZZ_CHECK(item.name == ADBClient::displayText(name));
        FUZZ_CHECK(!item.isDirectory || !item.sizeBytes);
        FUZZ_CHECK(!item.itemCount);
        FUZZ_CHECK(!(item.isDirectory && fileSeen));
        fileSeen = fileSeen || !item.isDirectory;
    }

    for (const QString& line : ADBClient::splitLines(output)) {
        const auto entry = ADBClient::parseLSLALine(line);
        if (!entry || !entry->date || line.front() == u'l')
            continue;
        // A dated name is the end of its line after one blank, as printed.
        FUZZ_CHECK(line.endsWith(entry->name) && line.size() > entry->name.size());
        FUZZ_CHECK(line[line.size() - entry->name.size() - 1].isSpace());
    }
    return 0;
}
