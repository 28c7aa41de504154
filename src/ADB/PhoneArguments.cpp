// How a phone path is handed to adb: as bytes adb can carry, and as one word of the phone's shell.
#include "ADB/ADBClient.h"

// Rejects a path with undecodable bytes by throwing, and turns texts into single-quoted words,
// grouped in order into runs that each fit one shell command.
void ADBClient::requireEncodablePath(const QString& phonePath) {
    if (hasUndecodableBytes(phonePath))
        throw ADBError::executionFailed(undecodableNameMessage(phonePath));
}

QString ADBClient::shellQuote(const QString& text) {
    QString inner = text;
    // Nothing can be escaped inside single quotes, so each quote closes them, adds an escaped one
    // and reopens: it's becomes 'it'\''s'.
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QStringList ADBClient::quotedWordRuns(const QStringList& texts, qsizetype maxWords, qsizetype maxBytes) {
    QStringList runs;
    QString run;
    qsizetype words = 0;
    qsizetype bytes = 0;
    for (const QString& text : texts) {
        const QString word = shellQuote(text);
        const qsizetype wordBytes = word.toUtf8().size() + 1;
        // A word longer than maxBytes still goes out, alone in its run, since an empty run is
        // never closed.
        if (words > 0 && (words == maxWords || bytes + wordBytes > maxBytes)) {
            runs.append(run);
            run.clear();
            words = 0;
            bytes = 0;
        }
        if (words > 0)
            run += u' ';
        run += word;
        ++words;
        bytes += wordBytes;
    }
    if (words > 0)
        runs.append(run);
    return runs;
}
