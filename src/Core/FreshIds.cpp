#include "Core/FreshIds.h"

#include <QRandomGenerator>

#include <vector>

QList<QUuid> freshIds(qsizetype count) {
    // QUuid::createUuid asks the system's random source for every id, which costs microseconds where
    // its CPU instruction is slow (virtual machines) and dominated the parsing of a large folder.
    // Identifiers are no secrets: the securely seeded global generator fills the whole batch.
    std::vector<quint32> words(static_cast<size_t>(count) * 4);
    QRandomGenerator::global()->fillRange(words.data(), static_cast<qsizetype>(words.size()));

    QList<QUuid> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint32* w = &words[static_cast<size_t>(i) * 4];
        const auto byte = [&](int n) { return static_cast<uchar>(w[2 + n / 4] >> (8 * (n % 4))); };
        ids.append(QUuid(w[0], static_cast<ushort>(w[1]),
                         static_cast<ushort>(((w[1] >> 16) & 0x0fff) | 0x4000),
                         static_cast<uchar>((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4),
                         byte(5), byte(6), byte(7)));
    }
    return ids;
}
