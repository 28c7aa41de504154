/*
 * Holds a transfer to an average rate by sleeping until its running byte count is due, and starts
 * counting afresh when the rate changes.
 */
#include "Throttle.h"

#include "Stream.h"

namespace phonesim {

bool Throttle::pace(Stream& stream, int64_t bytesPerSecond, size_t bytes) {
    if (bytesPerSecond != m_rate) {
        m_rate = bytesPerSecond;
        m_start = Clock::now();
        m_bytes = 0;
    }
    if (m_rate <= 0)
        return true;
    m_bytes += int64_t(bytes);
    // At 1000 bytes per second, a total of 500 is due half a second after m_start.
    const auto due = m_start + std::chrono::nanoseconds(int64_t(double(m_bytes) * 1e9 / double(m_rate)));
    const auto now = Clock::now();
    return due <= now || stream.sleepFor(due - now);
}

} // namespace phonesim
