/*
 * Opens, inspects and probes TCP sockets on 127.0.0.1. With port 0 the kernel picks the port when
 * the socket is bound, and localPort() reads the choice back; freePort() joins the two steps.
 */
#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace phonesim::loopback {

namespace {

sockaddr_in address(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

int listen(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int one = 1;
    // The port is taken again after an unplug while the old connections linger in TIME_WAIT.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = address(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

uint16_t localPort(int socket) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

uint16_t freePort() {
    // Nothing holds the port once the descriptor is closed, so the caller should bind it soon.
    const int fd = listen(0);
    const uint16_t port = localPort(fd);
    ::close(fd);
    return port;
}

// Makes a real connection and drops it at once, so a listener sees a short-lived client for each
// successful probe.
bool accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = address(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace phonesim::loopback
