#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace phonesim {

class Stream;

// Paces a transfer to a rate that may change at any moment (0: as fast as it goes).
class Throttle {
public:
    // Waits until `bytes` more are due at `bytesPerSecond`; false when the stream closed meanwhile.
    bool pace(Stream& stream, int64_t bytesPerSecond, size_t bytes);

private:
    using Clock = std::chrono::steady_clock;
    int64_t m_rate = 0;
    Clock::time_point m_start;
    int64_t m_bytes = 0;
};

} // namespace phonesim
