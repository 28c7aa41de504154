// The progress percentage and the error lines in what adb writes during a copy.
#include "ADB/CopyOutput.h"
#include "ADB/ADBClient.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& bracketPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(\[\s*(\d{1,3})\s*%\])"));
    return pattern;
}

const QRegularExpression& plainPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"((\d{1,3})\s*%)"));
    return pattern;
}

std::optional<int> lastMatch(const QRegularExpression& pattern, QStringView text) {
    std::optional<int> value;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext())
        value = matches.next().capturedView(1).toInt();
    return value;
}

// The first pattern's last match decides when it is in range, else the second's.
std::optional<double> percentFrom(std::optional<int> bracketMatch, std::optional<int> plainMatch) {
    for (const auto& value : {bracketMatch, plainMatch})
        if (value && *value >= 0 && *value <= 100)
            return static_cast<double>(*value);
    return std::nullopt;
}

// Without Unicode properties, \s is tab, LF, VT, FF, CR and space, and \d the ASCII digits.
bool canBeInMatch(QChar c) {
    const char16_t u = c.unicode();
    return u == u'[' || u == u']' || u == u'%' || (u >= u'0' && u <= u'9') || u == u' ' ||
           (u >= 9 && u <= 13);
}

// The last match in `text`, found by searching its runs from the end; a run without "%" holds none.
std::optional<int> lastMatchByRuns(const QRegularExpression& pattern, QStringView text) {
    qsizetype end = text.size();
    while (end > 0) {
        qsizetype start = end;
        while (start > 0 && canBeInMatch(text[start - 1]))
            --start;
        const QStringView run = text.sliced(start, end - start);
        if (run.contains(QLatin1Char('%')))
            if (auto value = lastMatch(pattern, run))
                return value;
        end = start - 1;
    }
    return std::nullopt;
}

// Long enough for an error line naming two phone paths.
constexpr qsizetype maxLineLength = 64 * 1024;

QString withoutEscapeSequences(QStringView line) {
    QString result;
    result.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != QChar(0x1b)) {
            result.append(line[i]);
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == QLatin1Char('[')) {
            // A control sequence ends with its first character from "@" to "~".
            i += 2;
            while (i < line.size() && (line[i].unicode() < 0x40 || line[i].unicode() > 0x7e))
                ++i;
        } else {
            ++i;
        }
    }
    return result;
}

qsizetype lineEnd(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r'))
            return i;
    return -1;
}

// Most lines are progress: the quick test comes first.
std::optional<QString> errorLine(const QString& rawLine) {
    static const QLatin1String marker("adb: error:");
    if (!rawLine.contains(marker))
        return std::nullopt;
    QString line = ADBClient::trimWhitespaceAndNewlines(withoutEscapeSequences(rawLine));
    if (!line.startsWith(marker))
        return std::nullopt;
    return line;
}

} // namespace

std::optional<double> ADBClient::parseProgressPercent(const QString& text) {
    return percentFrom(lastMatch(bracketPattern(), text), lastMatch(plainPattern(), text));
}

QString ADBClient::Utf8Stream::append(QByteArrayView bytes) {
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b & 0xC0) == 0x80)
            m_pendingContinuationBytes = std::max(0, m_pendingContinuationBytes - 1);
        else
            m_pendingContinuationBytes = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    }
    return m_decoder.decode(bytes);
}

std::optional<double> ADBClient::ProgressScanner::append(QStringView text) {
    m_openRun.append(text);
    qsizetype openFrom = m_openRun.size();
    while (openFrom > 0 && canBeInMatch(m_openRun[openFrom - 1]))
        --openFrom;
    if (openFrom > 0) {
        // Text up to the last character no match can hold is settled: later text cannot change it.
        const QStringView settled = QStringView(m_openRun).first(openFrom);
        if (auto value = lastMatchByRuns(bracketPattern(), settled))
            m_bracketBefore = value;
        if (auto value = lastMatchByRuns(plainPattern(), settled))
            m_plainBefore = value;
        m_openRun.remove(0, openFrom);
    }
    const auto bracketMatch = lastMatchByRuns(bracketPattern(), m_openRun);
    const auto plainMatch = lastMatchByRuns(plainPattern(), m_openRun);
    return percentFrom(bracketMatch ? bracketMatch : m_bracketBefore,
                       plainMatch ? plainMatch : m_plainBefore);
}

void ADBClient::TerminalErrorLines::append(QStringView text) {
    for (;;) {
        const qsizetype end = lineEnd(text);
        const QStringView piece = text.first(end < 0 ? text.size() : end);
        m_line.append(
            piece.first(std::min(piece.size(), std::max<qsizetype>(0, maxLineLength - m_line.size()))));
        if (end < 0)
            return;
        if (auto line = errorLine(m_line))
            m_lines.append(*line);
        m_line.clear();
        text = text.sliced(end + 1);
    }
}

QStringList ADBClient::TerminalErrorLines::lines() const {
    QStringList result = m_lines;
    if (auto line = errorLine(m_line))
        result.append(*line);
    return result;
}

QString ADBClient::withoutServerStartNotices(const QString& errorText) {
    static const QRegularExpression notices(
        QStringLiteral(R"(^\* daemon (not running; starting now at [^\n]*|started successfully)(\r?\n|$))"),
        QRegularExpression::MultilineOption);
    return QString(errorText).remove(notices);
}
