#pragma once

#include <cstdint>
#include <string_view>

namespace phonesim {

class Sandbox;
class Stream;

// The "shell[,v2][,TERM=…][,raw|pty]:COMMAND" service: runs the command in the sandbox. With v2
// the output travels in framed stdout/stderr packets and ends with the exit status; without it
// both streams are merged and the status is lost, as on a real device. With `cutAfter` >= 0 the
// answer stops after that many bytes of standard output and the stream ends without a status.
void runShell(Stream& stream, const Sandbox& sandbox, std::string_view service, int64_t cutAfter = -1);

} // namespace phonesim
