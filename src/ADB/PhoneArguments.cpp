// How a phone path is handed to adb: as bytes adb can carry, and as one word of the phone's shell.
#include "ADB/ADBClient.h"

void ADBClient::requireEncodablePath(const QString& phonePath) {
    if (hasUndecodableBytes(phonePath))
        throw ADBError::executionFailed(undecodableNameMessage(phonePath));
}

QString ADBClient::shellQuote(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
