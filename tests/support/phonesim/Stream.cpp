/*
 * Passes payloads between the connection's reader and the service that runs on the stream. The
 * reader queues payloads, acknowledgements and the hang-up under m_mutex and signals m_changed;
 * payloads and the hang-up also raise the eventfd, for services that poll. The service takes
 * payloads from the inbox and may write again only after the previous WRTE was acknowledged. A
 * hang-up is final and releases the calls that wait.
 */
#include "Stream.h"

#include "Wire.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace phonesim {

Stream::Stream(MessageSink& sink, uint32_t localId, uint32_t remoteId, size_t maxPayload)
    : m_sink(sink)
    , m_localId(localId)
    , m_remoteId(remoteId)
    , m_maxPayload(maxPayload)
    , m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Stream::~Stream() {
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::optional<std::string> Stream::receive(bool wait) {
    std::string payload;
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_changed.wait(lock, [this] { return m_hungUp || !m_inbox.empty(); });
        // A hang-up wins over queued payloads: what is still in the inbox is no longer handed out.
        if (m_hungUp || m_inbox.empty())
            return std::nullopt;
        payload = std::move(m_inbox.front());
        m_inbox.pop_front();
    }
    // Acknowledging at once lets the host send the next payload while this one is worked on.
    m_sink.sendMessage(wire::OKAY, m_localId, m_remoteId, {});
    return payload;
}

bool Stream::write(std::string_view data) {
    while (!data.empty()) {
        const auto chunk = data.substr(0, m_maxPayload);
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_hungUp || !m_awaitingAck; });
            if (m_hungUp || m_closeSent)
                return false;
            // Set under the lock and before sending, so an acknowledgement that comes back at once
            // is not overwritten.
            m_awaitingAck = true;
        }
        if (!m_sink.sendMessage(wire::WRTE, m_localId, m_remoteId, chunk)) {
            hangUp();
            return false;
        }
        data.remove_prefix(chunk.size());
    }
    return !hungUp();
}

bool Stream::sleepFor(std::chrono::nanoseconds duration) {
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, duration, [this] { return m_hungUp; });
}

bool Stream::hungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void Stream::clearWake() const {
    uint64_t count = 0;
    // Reading resets the counter to zero however many wakes it gathered. The descriptor is
    // non-blocking, so this returns even when there were none.
    [[maybe_unused]] const auto n = ::read(m_wakeFd, &count, sizeof count);
}

void Stream::close() {
    {
        std::lock_guard lock(m_mutex);
        if (m_closeSent)
            return;
        // Marked before the lock is released, so that of two concurrent calls just one sends CLSE.
        m_closeSent = true;
    }
    m_sink.sendMessage(wire::CLSE, m_localId, m_remoteId, {});
}

void Stream::deliver(std::string payload) {
    {
        std::lock_guard lock(m_mutex);
        if (m_hungUp)
            return;
        m_inbox.push_back(std::move(payload));
    }
    m_changed.notify_all();
    wake();
}

void Stream::acknowledged() {
    {
        std::lock_guard lock(m_mutex);
        m_awaitingAck = false;
    }
    m_changed.notify_all();
}

void Stream::hangUp() {
    {
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
    }
    m_changed.notify_all();
    wake();
}

void Stream::wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
}

} // namespace phonesim
