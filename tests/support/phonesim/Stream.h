#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace phonesim {

// Where a stream's messages go: the connection that carries it.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual bool sendMessage(uint32_t command, uint32_t arg0, uint32_t arg1, std::string_view payload) = 0;
};

// One adb stream as the service running on it sees it. The connection's reader hands in what the
// host sends; the service takes it, and writes back with one WRTE in flight at a time.
class Stream {
public:
    Stream(MessageSink& sink, uint32_t localId, uint32_t remoteId, size_t maxPayload);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // ---- service side
    // The next payload the host wrote, acknowledged as it is taken; none once the host hung up
    // (or, without waiting, when nothing is there yet).
    std::optional<std::string> receive(bool wait = true);
    // Splits into WRTEs of at most maxPayload(); false once the stream is closed.
    bool write(std::string_view data);
    // Sleeps unless the stream closes first; false when it did.
    bool sleepFor(std::chrono::nanoseconds duration);
    bool hungUp() const;
    // Readable whenever a payload or the hang-up arrives; for services that also watch other fds.
    int wakeFd() const { return m_wakeFd; }
    void clearWake() const;
    // Ends the stream from this side (or answers the host's close); sent once.
    void close();
    size_t maxPayload() const { return m_maxPayload; }

    // ---- connection side
    void deliver(std::string payload);
    void acknowledged();
    void hangUp();

private:
    void wake() const;

    MessageSink& m_sink;
    const uint32_t m_localId;
    const uint32_t m_remoteId;
    const size_t m_maxPayload;
    const int m_wakeFd;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_inbox;
    bool m_awaitingAck = false;
    bool m_hungUp = false;
    bool m_closeSent = false;
};

} // namespace phonesim
