#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Byte-level vocabulary shared by the transport and the services: little-endian integers and the
// four-letter identifiers that name both adb messages and sync requests.
namespace phonesim::wire {

constexpr uint32_t fourcc(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

constexpr uint32_t CNXN = fourcc("CNXN");
constexpr uint32_t AUTH = fourcc("AUTH");
constexpr uint32_t OPEN = fourcc("OPEN");
constexpr uint32_t OKAY = fourcc("OKAY");
constexpr uint32_t CLSE = fourcc("CLSE");
constexpr uint32_t WRTE = fourcc("WRTE");

constexpr uint32_t protocolVersion = 0x01000001;
constexpr uint32_t maxPayload = 1024 * 1024;
constexpr size_t headerSize = 24;

// AUTH message kinds.
constexpr uint32_t authToken = 1;
constexpr uint32_t authSignature = 2;
constexpr uint32_t authPublicKey = 3;

inline void putU32(std::string& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

inline void putU64(std::string& out, uint64_t v) {
    putU32(out, uint32_t(v));
    putU32(out, uint32_t(v >> 32));
}

inline uint32_t getU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

struct Header {
    uint32_t command = 0;
    uint32_t arg0 = 0;
    uint32_t arg1 = 0;
    uint32_t length = 0;

    static Header parse(const char* p) { return {getU32(p), getU32(p + 4), getU32(p + 8), getU32(p + 12)}; }
    static bool valid(const char* p) { return (getU32(p) ^ getU32(p + 20)) == 0xffffffffu; }

    // Devices may leave the data check at 0 since protocol version 0x01000001.
    std::string encode() const {
        std::string out;
        out.reserve(headerSize);
        putU32(out, command);
        putU32(out, arg0);
        putU32(out, arg1);
        putU32(out, length);
        putU32(out, 0);
        putU32(out, command ^ 0xffffffffu);
        return out;
    }
};

} // namespace phonesim::wire
