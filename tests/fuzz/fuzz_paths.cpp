// The phone's text and the path rule: decoding keeps every byte (the undecodable ones apart, so
// that the text gives back exactly the bytes), and normalizing a path twice changes nothing.
#include "ADB/ADBClient.h"
#include "FuzzCheck.h"

#include <QStringDecoder>

namespace {

// The inverse of the phone's decoding: each kept byte back as it was, the rest as UTF-8.
QByteArray encodeBack(const QString& text) {
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escaped = c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
        if (!escaped)
            continue;
        bytes += text.sliced(run, i - run).toUtf8();
        bytes += char(c - 0xDC00);
        run = i + 1;
    }
    return bytes + text.sliced(run).toUtf8();
}

void checkPathRule(const QString& path) {
    const QString normalized = ADBClient::normalizePath(path);
    FUZZ_CHECK(ADBClient::normalizePath(normalized) == normalized);
    FUZZ_CHECK(!normalized.isEmpty());
    FUZZ_CHECK(normalized == u"/" || !normalized.endsWith(u'/'));
    FUZZ_CHECK(ADBClient::trimWhitespaceAndNewlines(normalized.first(1)).size() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw = fuzz::bytes(data, size);
    const QString text = ADBClient::decodePhoneText(raw);
    FUZZ_CHECK(encodeBack(text) == raw);

    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString valid = strict.decode(raw);
    FUZZ_CHECK(ADBClient::hasUndecodableBytes(text) == strict.hasError());
    if (!strict.hasError())
        FUZZ_CHECK(text == valid);
    const QString shown = ADBClient::displayText(text);
    FUZZ_CHECK(shown.size() == text.size() && !ADBClient::hasUndecodableBytes(shown));

    checkPathRule(text);
    checkPathRule(QString::fromUtf8(raw));
    return 0;
}
