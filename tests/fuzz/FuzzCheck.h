#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// A broken property is a crash for libFuzzer: it keeps the input and fails the run.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Where to cut the input into pieces, as a stream delivers it: lengths of 1 to 64 bytes drawn from
// the input itself, so that every byte stays text and the same input always cuts the same way.
inline std::vector<qsizetype> pieceLengths(const QByteArray& input) {
    uint32_t state = 2166136261u;
    for (const char c : input)
        state = (state ^ static_cast<uint8_t>(c)) * 16777619u;
    std::vector<qsizetype> lengths;
    for (qsizetype left = input.size(); left > 0;) {
        state = state * 1664525u + 1013904223u;
        const qsizetype length = std::min<qsizetype>(left, 1 + (state >> 24) % 64);
        lengths.push_back(length);
        left -= length;
    }
    return lengths;
}

} // namespace fuzz
