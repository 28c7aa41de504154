#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>

// Reading the streams of a running adb copy as they arrive, chunk by chunk, at a cost bounded by
// what arrived: with a terminal, adb writes one progress update per 64 KiB copied.
namespace ADBClient {

// Decodes a stream as UTF-8 piece by piece and tells whether everything so far decodes as a whole.
class Utf8Stream {
public:
    QString append(QByteArrayView bytes);
    // False once an invalid sequence came, and while a character is cut at the end.
    bool isValidSoFar() const { return !m_decoder.hasError() && m_pendingContinuationBytes == 0; }

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    int m_pendingContinuationBytes = 0;
};

// Gives, after every piece of text, the percentage that parseProgressPercent would find in all
// the text so far. Both patterns match only runs of brackets, "%", digits and blanks, and a run
// is matched alike wherever a search starts before it, so only the runs that ended since the
// last piece, and the run still open at the end, are searched.
class ProgressScanner {
public:
    std::optional<double> append(QStringView text);

private:
    QString m_openRun;
    std::optional<int> m_bracketBefore;
    std::optional<int> m_plainBefore;
};

// The "adb: error:" lines that adb writes to its terminal, with carriage returns and escape
// sequences (such as "\x1b[K") taken out, in the order written.
class TerminalErrorLines {
public:
    void append(QStringView text);
    // The lines so far, the unfinished last one included.
    QStringList lines() const;

private:
    QString m_line;
    QStringList m_lines;
};

// Standard error less the notices of an adb that started its server first ("* daemon not running;
// starting now at …", "* daemon started successfully"), which tell nothing about the copy and
// would hide the reason of a failure that adb writes to its terminal.
QString withoutServerStartNotices(const QString& errorText);

} // namespace ADBClient
