// find's and stat's answers and the query cleaning: every hit is a plain path below the root, met
// once; every detail is filed under a normalized path; a cleaned query is clean and stays so.
#include "ADB/ADBClient.h"
#include "FuzzCheck.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString output = ADBClient::decodePhoneText(fuzz::bytes(data, size));
    const QString root = QStringLiteral("/sdcard");
    QSet<QString> seen;
    for (const QString& path : ADBClient::parseFindOutput(output, root)) {
        FUZZ_CHECK(path.startsWith(root + u'/'));
        FUZZ_CHECK(ADBClient::normalizePath(path) == path);
        FUZZ_CHECK(!seen.contains(path));
        seen.insert(path);
        const QStringList parts = path.sliced(root.size() + 1).split(u'/');
        for (const QString& part : parts)
            FUZZ_CHECK(!part.isEmpty() && part != u"." && part != u"..");
        FUZZ_CHECK(!parts.last().startsWith(u'.') && !path.contains(QChar(0)));
    }

    const auto details = ADBClient::parseSearchMetadata(output);
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        FUZZ_CHECK(ADBClient::normalizePath(it.key()) == it.key());

    const QString query = ADBClient::sanitizeSearchQuery(output);
    for (const QChar c : QStringView(u"'\"\\*?[]{};|&$`<>!()\n\r\t"))
        FUZZ_CHECK(!query.contains(c));
    FUZZ_CHECK(ADBClient::trimWhitespaceAndNewlines(query) == query);
    FUZZ_CHECK(ADBClient::sanitizeSearchQuery(query) == query);
    return 0;
}
