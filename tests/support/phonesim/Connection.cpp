/*
 * Serves one host connection. The reader thread takes messages off the socket, moves the handshake
 * through m_state, and gives each accepted stream a service thread. The reader, the services and
 * callers of controlsChanged may all send, so m_writeMutex keeps each message whole, while
 * m_stateMutex guards the handshake. Every ending goes through a socket shutdown: the reader's
 * recv returns, the reader hangs up and joins the services, and the destructor joins the reader
 * before closing the socket.
 */
#include "Connection.h"

#include "DeviceContext.h"
#include "FdIo.h"
#include "ShellService.h"
#include "SyncService.h"
#include "Wire.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <random>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace phonesim {

// The reader starts inside the initializer list and uses the other members at once, so m_reader
// has to stay the last member declared.
Connection::Connection(int socket, std::shared_ptr<const DeviceContext> device)
    : m_socket(socket)
    , m_device(std::move(device))
    , m_maxPayload(wire::maxPayload)
    , m_reader([this] { readLoop(); }) {}

Connection::~Connection() {
    hangUp();
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_socket);
}

// Shutdown wakes a blocked recv or send but keeps the descriptor number taken, so other threads
// can't end up using a number that was reopened for something else.
void Connection::hangUp() {
    ::shutdown(m_socket, SHUT_RDWR);
}

bool Connection::sendMessage(uint32_t command, uint32_t arg0, uint32_t arg1, std::string_view payload) {
    const std::string header = wire::Header{command, arg0, arg1, uint32_t(payload.size())}.encode();
    iovec parts[2] = {{const_cast<char*>(header.data()), header.size()},
                      {const_cast<char*>(payload.data()), payload.size()}};
    size_t left = header.size() + payload.size();
    std::lock_guard lock(m_writeMutex);
    iovec* part = parts;
    int count = payload.empty() ? 1 : 2;
    while (left > 0) {
        msghdr message{};
        message.msg_iov = part;
        message.msg_iovlen = size_t(count);
        const ssize_t n = ::sendmsg(m_socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        left -= size_t(n);
        // Skips what a short send already took. With parts of 24 and 100 bytes, a send of 30 uses
        // up the first and leaves 94 bytes of the second, starting at its offset 6.
        for (size_t sent = size_t(n); sent > 0 && count > 0;) {
            const size_t step = std::min(sent, part->iov_len);
            part->iov_base = static_cast<char*>(part->iov_base) + step;
            part->iov_len -= step;
            sent -= step;
            if (part->iov_len == 0)
                ++part, --count;
        }
    }
    return true;
}

bool Connection::readExact(char* data, size_t length) {
    return moveAll([this](char* to, size_t n) { return ::recv(m_socket, to, n, 0); }, data, length);
}

void Connection::readLoop() {
    char raw[wire::headerSize];
    std::string payload;
    while (readExact(raw, sizeof raw) && wire::Header::valid(raw)) {
        const auto header = wire::Header::parse(raw);
        // Checked before the resize, so that a bad length ends the connection instead of causing a
        // huge allocation.
        if (header.length > wire::maxPayload)
            break;
        payload.resize(header.length);
        if (!readExact(payload.data(), payload.size()))
            break;
        switch (header.command) {
        case wire::CNXN:
            onConnect(header.arg1);
            break;
        case wire::AUTH:
            onAuth(header.arg0);
            break;
        case wire::OPEN:
            onOpen(header.arg0, payload);
            break;
        case wire::WRTE:
            // In stream messages arg1 is the id we assigned. One that arrives after its stream was
            // reaped finds nothing and is dropped.
            if (auto* s = stream(header.arg1))
                s->deliver(payload);
            break;
        case wire::OKAY:
            if (auto* s = stream(header.arg1))
                s->acknowledged();
            break;
        case wire::CLSE:
            if (auto* s = stream(header.arg1))
                s->hangUp();
            break;
        default:
            break;
        }
    }
    // The order matters: the shutdown fails any send a service is blocked in, so the joins in reap
    // can finish. The finished flag comes last because the acceptor destroys connections that have
    // it set.
    hangUp();
    reap(true);
    m_finished = true;
}

void Connection::onConnect(uint32_t hostMaxPayload) {
    std::lock_guard lock(m_stateMutex);
    // An offer of 0 becomes 4096, and one above our own limit becomes that limit.
    m_maxPayload = std::clamp<size_t>(hostMaxPayload, 4096, wire::maxPayload);
    if (m_device->offline()) {
        // An offline device keeps the connection but never answers it.
        m_state = State::waitingOnline;
        return;
    }
    admitOrChallenge();
}

void Connection::admitOrChallenge() {
    if (m_device->unauthorized()) {
        m_state = State::authorizing;
        sendToken();
        return;
    }
    m_state = State::online;
    sendMessage(wire::CNXN, wire::protocolVersion, wire::maxPayload, m_device->banner());
}

// The token isn't kept, since onAuth compares no signature with it.
void Connection::sendToken() {
    std::random_device random;
    std::string token(20, '\0');
    for (char& c : token)
        c = char(random());
    sendMessage(wire::AUTH, wire::authToken, 0, token);
}

void Connection::onAuth(uint32_t kind) {
    std::lock_guard lock(m_stateMutex);
    if (m_state != State::authorizing)
        return;
    // The device may have been authorized while the host's answer was under way. Whichever of this
    // and controlsChanged gets the lock first admits the host; the other then finds the state
    // online and doesn't greet it again.
    if (!m_device->unauthorized())
        return admitOrChallenge();
    // Every signature is rejected; a public key would wait for the user, who never answers.
    if (kind == wire::authSignature)
        sendToken();
}

void Connection::controlsChanged() {
    // A connection still in the greeting state needs nothing here, because onConnect reads the
    // current controls when CNXN arrives.
    std::lock_guard lock(m_stateMutex);
    const bool blocked = m_device->offline() || m_device->unauthorized();
    if (m_state == State::online && blocked)
        hangUp();
    else if (m_state == State::waitingOnline && !m_device->offline())
        admitOrChallenge();
    else if (m_state == State::authorizing && !m_device->unauthorized())
        admitOrChallenge();
}

void Connection::onOpen(uint32_t hostId, const std::string& payload) {
    // Finished services are collected at each open, so a long connection doesn't pile up ended
    // threads.
    reap(false);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state != State::online)
            return;
    }
    // Going through c_str cuts the payload at its first zero byte, so "sync:" followed by a zero
    // compares equal to "sync:".
    const std::string service(payload.c_str());
    const bool shell = service.starts_with("shell:") || service.starts_with("shell,");
    const bool sync = service == "sync:";
    if (!shell && !sync) {
        sendMessage(wire::CLSE, 0, hostId, {});
        return;
    }
    const uint32_t localId = m_nextId++;
    auto stream = std::make_shared<Stream>(*this, localId, hostId, m_maxPayload);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Sent before the thread starts, so the host learns our id before any data from the service.
    sendMessage(wire::OKAY, localId, hostId, {});
    std::thread thread([stream, done, device = m_device, service, shell] {
        // As a phone's daemon ignores SIGPIPE: input written to a child that no longer reads fails
        // with EPIPE instead of ending the phone, or the test program it runs in.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        if (shell)
            runShell(*stream, device->sandbox(), service, device->shellCut());
        else
            runSync(*stream, *device);
        stream->close();
        *done = true;
    });
    // Only the reader touches this map, so no message for the new stream can be handled before it
    // is stored here.
    m_services.emplace(localId, Service{std::move(stream), std::move(thread), std::move(done)});
}

// The pointer is good until the next reap, which runs on this same reader thread.
Stream* Connection::stream(uint32_t localId) {
    const auto it = m_services.find(localId);
    return it == m_services.end() ? nullptr : it->second.stream.get();
}

// With `all`, each stream is hung up before its join, since its service may be waiting on the
// stream. Otherwise only services that have set their done flag are joined, so the reader isn't
// held up by a running one.
void Connection::reap(bool all) {
    for (auto it = m_services.begin(); it != m_services.end();) {
        if (all)
            it->second.stream->hangUp();
        if (all || *it->second.done) {
            it->second.thread.join();
            it = m_services.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace phonesim
