// Text rules shared by the adb output parsers, and the phone path and quoting rules.
#include "ADB/ADBClient.h"

#include <QStringDecoder>

#include <limits>

namespace {

// LF, VT, FF, CR, NEL and the two Unicode separators each count singly, so CRLF is two breaks;
// split drops the empty piece between them.
bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Tab and the Unicode space separators, no-break space included, but no line break: text trimmed
// with this set keeps a trailing CR.
bool isFirstSet(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isSecondSet(QChar c) {
    return isFirstSet(c) || isLineBreak(c);
}

// The result points into the caller's text and must not outlive it. Text wholly in the set gives
// an empty view, since the second loop stops at begin.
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

// Runs of separators count as one and those at the ends vanish, so no part is empty: " a  b "
// split at spaces gives "a" and "b". The parts are views into text. A start of -1 means that no
// part is open.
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

QList<QStringView> ADBClient::splitLineViews(QStringView text) {
    // Lambdas rather than function pointers, so that the test is inlined into the loop.
    return split(text, [](QChar c) { return isLineBreak(c); });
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

// Takes an optional sign and ASCII digits, nothing else: an empty word, a lone sign, a space or a
// value outside qint64 gives nullopt.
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
        // Tests before multiplying, as signed overflow is undefined. With value at
        // -922337203685477580, digit 8 has that same limit and reaches the minimum exactly; digit
        // 9 has the limit -922337203685477579 and is refused.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: 9223372036854775808 is refused, while the same
        // digits after a minus are accepted.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// Invalid bytes make the whole result empty, so a caller cannot tell them from empty input.
QString ADBClient::decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString; with auto here, hasError would be asked before
    // any byte was read.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

// Blank input becomes the default folder. Trailing slashes go, but the last character stays, so
// "/sdcard//" gives "/sdcard" and "///" gives "/".
QString ADBClient::normalizePath(const QString& path) {
    QString result = trimWhitespaceAndNewlines(path);
    if (result.isEmpty())
        return QStringLiteral("/sdcard");
    while (result.size() >= 2 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// Inside single quotes the shell interprets nothing, so only the quote itself needs care: it
// closes the string, adds an escaped quote and reopens it. it's becomes 'it'\''s', and empty text
// becomes '', still one argument.
QString ADBClient::shellQuote(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
