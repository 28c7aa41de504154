#include "Core/TextRules.h"

#include <QStringDecoder>

#include <limits>

namespace {

// File-local, so that the parsers' loops inline them; the exported rules below call them.
bool lineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isFirstSet(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isSecondSet(QChar c) {
    return isFirstSet(c) || lineBreak(c);
}

template <typename Predicate> QStringView trimmed(QStringView text, Predicate inSet) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && inSet(text[begin]))
        ++begin;
    while (end > begin && inSet(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// QChar::isSpace is exactly Unicode's White_Space: 9-13, 0x20, 0x85 and the Z categories.
bool isWordSeparator(QChar c) {
    return c.isSpace();
}

template <typename Predicate> QList<QStringView> split(QStringView text, Predicate isSeparator) {
    QList<QStringView> parts;
    parts.reserve(16); // a listing line has nine or so words; growing one by one cost more
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            if (start >= 0)
                parts.append(text.sliced(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        parts.append(text.sliced(start));
    return parts;
}

QStringList toStrings(const QList<QStringView>& views) {
    QStringList strings;
    strings.reserve(views.size());
    for (QStringView view : views)
        strings.append(view.toString());
    return strings;
}

} // namespace

bool ADBClient::isLineBreak(QChar c) {
    return lineBreak(c);
}

bool ADBClient::isWhitespaceOrNewline(QChar c) {
    return isSecondSet(c);
}

QList<QStringView> ADBClient::splitLineViews(QStringView text) {
    // Lambdas rather than function pointers, so that the test is inlined into the loop.
    return split(text, [](QChar c) { return lineBreak(c); });
}

QList<QStringView> ADBClient::splitNameLineViews(QStringView text) {
    QList<QStringView> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
        start = end + 1;
    }
    return lines;
}

QList<QStringView> ADBClient::splitWordViews(QStringView text) {
    return split(text, [](QChar c) { return isWordSeparator(c); });
}

QStringView ADBClient::trimWhitespaceView(QStringView text) {
    return trimmed(text, isFirstSet);
}

QStringList ADBClient::splitLines(QStringView text) {
    return toStrings(splitLineViews(text));
}

QStringList ADBClient::splitWords(QStringView text) {
    return toStrings(splitWordViews(text));
}

QString ADBClient::trimWhitespace(QStringView text) {
    return trimWhitespaceView(text).toString();
}

QString ADBClient::trimWhitespaceAndNewlines(QStringView text) {
    return trimmed(text, isSecondSet).toString();
}

std::optional<qint64> ADBClient::parseDecimal(QStringView word) {
    qsizetype i = 0;
    bool negative = false;
    if (!word.isEmpty() && (word[0] == QLatin1Char('+') || word[0] == QLatin1Char('-'))) {
        negative = word[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == word.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum value is reachable.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

QString ADBClient::decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

namespace {

constexpr char16_t firstEscape = 0xDC80; // the byte 0x80; 0xFF is the last

bool isContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at` (Unicode's table of well-formed byte
// sequences), or 0 when the bytes there are not one.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<uchar>(bytes[at + i]); };
    const uchar lead = byte(0);
    const qsizetype left = bytes.size() - at;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && isContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(byte(1)) || !isContinuation(byte(2)))
            return 0;
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(byte(1)) || !isContinuation(byte(2)) || !isContinuation(byte(3)))
            return 0;
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0; // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

bool isEscapedByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // A low surrogate right after a high one is half of a valid character, not an escape.
    return c >= firstEscape && c <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

} // namespace

QString ADBClient::decodePhoneText(QByteArrayView bytes) {
    // A byte-order mark is text like any other here: it may begin a name.
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    {
        QStringDecoder decoder(QStringDecoder::Utf8, flags);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype run = i;
        qsizetype length = 0;
        while (run < bytes.size() && (length = sequenceLength(bytes, run)) > 0)
            run += length;
        QStringDecoder decoder(QStringDecoder::Utf8, flags);
        text += decoder.decode(bytes.sliced(i, run - i));
        if (run < bytes.size())
            text += QChar(char16_t(firstEscape + (static_cast<uchar>(bytes[run]) - 0x80)));
        i = run + 1;
    }
    return text;
}

bool ADBClient::hasUndecodableBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscapedByte(text, i))
            return true;
    return false;
}

QString ADBClient::displayText(const QString& text) {
    if (!hasUndecodableBytes(text))
        return text;
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isEscapedByte(text, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString ADBClient::undecodableNameMessage(const QString& path) {
    // Name the part that cannot be written: a file inside such a folder is blocked by the folder.
    QString name;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (hasUndecodableBytes(part)) {
            name = displayText(part);
            break;
        }
    }
    return QStringLiteral("The name \u201C%1\u201D is not valid UTF-8 text, so it cannot be copied or opened.")
        .arg(name);
}

bool ADBClient::isPlainName(QStringView name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}
