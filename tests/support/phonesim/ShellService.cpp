/*
 * Runs one command in the sandbox and carries bytes between the host's stream and the child's
 * pipes. runShell() parses the service name, starts the child and gives both ends to a Session,
 * whose pump() moves data while output is open and whose waitForExit() then watches for the
 * child's end. When either returns false (the host left, the answer was cut or polling failed),
 * the child is hung up and no status is sent. Input arrives through takeInput() in both phases,
 * and waits in a buffer until the child accepts it.
 */
#include "ShellService.h"

#include "ChildProcess.h"
#include "Sandbox.h"
#include "Stream.h"
#include "Wire.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace phonesim {

namespace {

// shell_v2 packet ids.
enum : uint8_t { idStdin = 0, idStdout = 1, idStderr = 2, idExit = 3, idCloseStdin = 4, idWindowSize = 5 };
// One id byte, then the data's length in four bytes.
constexpr size_t packetHeader = 5;

struct Request {
    bool v2 = false;
    std::string term;
    std::string command;
};

// The service must begin with "shell", as that many characters are dropped unchecked. For
// "shell,v2,TERM=xterm,pty:ls a:b" the first colon ends the options, so the command is "ls a:b",
// v2 is set and the term is "xterm"; pty matches nothing and is skipped. Without a colon the
// command stays empty.
Request parse(std::string_view service) {
    Request request;
    service.remove_prefix(std::string_view("shell").size());
    const auto colon = service.find(':');
    std::string_view options = service.substr(0, colon);
    request.command =
        std::string(colon == std::string_view::npos ? std::string_view() : service.substr(colon + 1));
    while (!options.empty()) {
        if (options.front() == ',')
            options.remove_prefix(1);
        const auto comma = options.find(',');
        const auto option = options.substr(0, comma);
        if (option == "v2")
            request.v2 = true;
        else if (option.starts_with("TERM="))
            request.term = std::string(option.substr(5));
        // Stops in front of the comma, which the next round strips: ",v2,raw" becomes ",raw", then
        // nothing.
        options.remove_prefix(comma == std::string_view::npos ? options.size() : comma);
    }
    return request;
}

std::string packet(uint8_t id, std::string_view data) {
    std::string out;
    out.reserve(packetHeader + data.size());
    out.push_back(char(id));
    wire::putU32(out, uint32_t(data.size()));
    out.append(data);
    return out;
}

class Session {
public:
    Session(Stream& stream, ChildProcess& child, bool v2, int64_t cutAfter)
        : m_stream(stream)
        , m_child(child)
        , m_v2(v2)
        , m_stdoutLeft(cutAfter) {}

    // Until the child's output has ended; false when the host went away first.
    bool pump() {
        // Room is left for the header, so that a full read still fits one payload once packet()
        // has framed it.
        std::string buffer(m_stream.maxPayload() - packetHeader, '\0');
        while (m_child.stdoutFd() >= 0 || m_child.stderrFd() >= 0) {
            // poll() skips negative descriptors, so a closed stream drops out by itself. The
            // child's stdin is watched only while bytes are pending; an idle pipe is nearly always
            // writable and would keep the loop spinning.
            pollfd fds[4] = {{m_stream.wakeFd(), POLLIN, 0},
                             {m_child.stdoutFd(), POLLIN, 0},
                             {m_child.stderrFd(), POLLIN, 0},
                             {m_pendingStdin.empty() ? -1 : m_child.stdinFd(), POLLOUT, 0}};
            if (::poll(fds, 4, -1) < 0 && errno != EINTR)
                return false;
            if (fds[0].revents && !takeInput())
                return false;
            // Any event counts, not just POLLIN: a pipe whose writers are gone may report only
            // POLLHUP, and forward() has to read the end to close it.
            if (fds[1].revents && !forward(m_child.stdoutFd(), idStdout, buffer))
                return false;
            if (fds[2].revents && !forward(m_child.stderrFd(), idStderr, buffer))
                return false;
            if (fds[3].revents)
                feedStdin();
        }
        return true;
    }

    // The output may end before the child does (it closed its streams); keep listening for a hang-up.
    bool waitForExit() {
        // The child's exit does not show on the wake descriptor, so the wait is cut into steps of
        // 20 ms.
        while (m_child.poll() < 0) {
            pollfd fd{m_stream.wakeFd(), POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0 && !takeInput())
                return false;
        }
        return true;
    }

private:
    bool forward(int fd, uint8_t id, std::string& buffer) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        // An end or a read error closes just this stream; pump() goes on until the other one has
        // closed too.
        if (n <= 0) {
            id == idStdout ? m_child.closeStdout() : m_child.closeStderr();
            return true;
        }
        std::string_view data(buffer.data(), size_t(n));
        // With 10 bytes left, a read of 4 is sent whole and leaves 6; a next read of 8 is cut to 6
        // and ends the session. Reaching the limit exactly is a cut as well, and a limit of 0 ends
        // the session at the first output without sending it. Standard error is not counted.
        const bool cut = id == idStdout && m_stdoutLeft >= 0 && int64_t(data.size()) >= m_stdoutLeft;
        if (cut)
            data = data.substr(0, size_t(m_stdoutLeft));
        else if (id == idStdout && m_stdoutLeft >= 0)
            m_stdoutLeft -= int64_t(data.size());
        if (!data.empty() && !m_stream.write(m_v2 ? packet(id, data) : std::string(data)))
            return false;
        return !cut; // a cut answer ends as if the phone had gone
    }

    bool takeInput() {
        // Cleared before the payloads are taken: the other way round, one arriving in between
        // could lose its wake-up.
        m_stream.clearWake();
        while (auto payload = m_stream.receive(false)) {
            if (!m_v2) {
                m_pendingStdin += *payload;
                continue;
            }
            m_packets += *payload;
            // Packets need not line up with payloads. A header announcing 3 bytes needs 8 in the
            // buffer; with 6 there, they wait for the next payload.
            while (m_packets.size() >= packetHeader) {
                const size_t length = wire::getU32(m_packets.data() + 1);
                if (m_packets.size() < packetHeader + length)
                    break;
                const uint8_t id = uint8_t(m_packets[0]);
                if (id == idStdin)
                    m_pendingStdin.append(m_packets, packetHeader, length);
                else if (id == idCloseStdin)
                    m_stdinEnds = true;
                // Packets with other ids, such as window sizes, are dropped here with their data.
                m_packets.erase(0, packetHeader + length);
            }
        }
        feedStdin();
        return !m_stream.hungUp();
    }

    void feedStdin() {
        if (m_child.stdinFd() < 0) {
            // Its input has ended (the child stopped reading, or the host closed it): drop the rest.
            m_pendingStdin.clear();
            return;
        }
        while (!m_pendingStdin.empty()) {
            const ssize_t n = ::write(m_child.stdinFd(), m_pendingStdin.data(), m_pendingStdin.size());
            // The pipe is full: what is left stays pending, and pump() tries again when it can be
            // written.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n <= 0) {
                m_pendingStdin.clear();
                m_child.closeStdin();
                return;
            }
            m_pendingStdin.erase(0, size_t(n));
        }
        // Reached only with nothing pending, so a close request from the host never overtakes the
        // input sent before it.
        if (m_stdinEnds)
            m_child.closeStdin();
    }

    Stream& m_stream;
    ChildProcess& m_child;
    const bool m_v2;
    int64_t m_stdoutLeft; // -1: no cut
    std::string m_packets;
    std::string m_pendingStdin;
    bool m_stdinEnds = false;
};

} // namespace

void runShell(Stream& stream, const Sandbox& sandbox, std::string_view service, int64_t cutAfter) {
    const Request request = parse(service);
    ChildProcess child(sandbox.command(request.command, request.term),
                       request.v2 ? ChildProcess::Stderr::separate : ChildProcess::Stderr::intoStdout);
    if (child.pid() < 0) {
        // The host still gets a complete answer, with exit status 127 in v2 and the message alone
        // otherwise.
        const std::string message = "/system/bin/sh: cannot start the sandbox\n";
        stream.write(request.v2 ? packet(idStderr, message) + packet(idExit, std::string(1, char(127)))
                                : message);
        return;
    }
    Session session(stream, child, request.v2, cutAfter);
    if (!session.pump() || !session.waitForExit()) {
        Sandbox::hangUp(child);
        return;
    }
    // The status goes last, after all output, and is narrowed to the single byte the packet
    // carries.
    if (request.v2)
        stream.write(packet(idExit, std::string(1, char(uint8_t(child.wait())))));
}

} // namespace phonesim
