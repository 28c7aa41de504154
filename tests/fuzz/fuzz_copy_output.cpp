// What a copy prints, read piece by piece as it arrives, gives what the whole text gives: the
// percentage after every piece, and the error lines at the end.
#include "ADB/ADBClient.h"
#include "ADB/CopyOutput.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray stream = fuzz::bytes(data, size);
    ADBClient::Utf8Stream text;
    ADBClient::ProgressScanner scanner;
    ADBClient::TerminalErrorLines errors;
    qsizetype read = 0;
    for (const qsizetype length : fuzz::pieceLengths(stream)) {
        const QString piece = text.append(stream.sliced(read, length));
        read += length;
        const auto found = scanner.append(piece);
        errors.append(piece);
        if (!text.isValidSoFar())
            continue;
        const auto whole = ADBClient::parseProgressPercent(ADBClient::decodeUtf8(stream.first(read)));
        FUZZ_CHECK(found == whole);
        FUZZ_CHECK(!found || (*found >= 0 && *found <= 100));
    }
    if (text.isValidSoFar()) {
        ADBClient::TerminalErrorLines wholeErrors;
        wholeErrors.append(ADBClient::decodeUtf8(stream));
        FUZZ_CHECK(errors.lines() == wholeErrors.lines());
    }
    for (const QString& line : errors.lines())
        FUZZ_CHECK(line.startsWith(QLatin1String("adb: error:")));
    return 0;
}
