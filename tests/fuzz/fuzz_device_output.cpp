// The device list and the storage figures: serials are single words, figures whole kibibytes, and
// an unreadable df answer is a parse failure, never anything else.
#include "ADB/ADBClient.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString output = ADBClient::decodePhoneText(fuzz::bytes(data, size));
    for (const QString& serial : ADBClient::parseDeviceSerials(output)) {
        FUZZ_CHECK(!serial.isEmpty());
        FUZZ_CHECK(ADBClient::splitWords(serial) == QStringList{serial});
    }
    try {
        const auto [used, total] = ADBClient::parseDF(output);
        FUZZ_CHECK(used % 1024 == 0 && total % 1024 == 0);
    } catch (const ADBError& error) {
        FUZZ_CHECK(error.kind() == ADBError::Kind::parseFailed);
    }
    return 0;
}
