#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace phonesim {

// A child started with posix_spawn (safe from a many-threaded, sanitized process) whose three
// standard streams are pipes; our ends are non-blocking and close on exec.
class ChildProcess {
public:
    enum class Stderr { separate, intoStdout, inherited };

    // Fails (pid() < 0) when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, Stderr stderrMode);
    ~ChildProcess(); // kills and reaps a child that is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    int stdinFd() const { return m_stdin; }
    int stdoutFd() const { return m_stdout; }
    int stderrFd() const { return m_stderr; }
    void closeStdin();
    void closeStdout();
    void closeStderr();

    void kill();
    // The exit status as a shell reports it (128 + signal for a killed child); -1 while running.
    int poll();
    int wait();
    // False when the child is still running after `timeout`.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    int m_status = -1;
};

} // namespace phonesim
