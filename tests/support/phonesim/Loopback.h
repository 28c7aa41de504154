#pragma once

#include <cstdint>

namespace phonesim::loopback {

// A listening TCP socket on 127.0.0.1 (0: any free port); throws when the port is taken.
int listen(uint16_t port);
uint16_t localPort(int socket);
// A port that was free a moment ago, for servers that must be told their port up front.
uint16_t freePort();
bool accepts(uint16_t port);

} // namespace phonesim::loopback
