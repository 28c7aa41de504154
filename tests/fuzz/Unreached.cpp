// The parsers share their files with the functions that run adb. The fuzzers feed text straight
// to the parsers, so those functions are never reached; these definitions only complete the link.
#include "ADB/ADBClient.h"

#include <cstdlib>

QString ADBClient::runADB(const QStringList&) {
    std::abort();
}

QString ADBClient::runShell(const QString&, const QStringList&) {
    std::abort();
}

bool ADBClient::isCutAnswer(const ADBError&) {
    std::abort();
}
