/*
 * Starts a program with pipes on its standard streams and follows it until it is reaped. If a pipe
 * or the spawn fails, the constructor leaves m_pid at -1; poll and wait then return -1 and kill
 * sends nothing. After a start, m_status stays -1 until poll or wait reaps the child and stores a
 * status of 0 or more. From then on no call signals or waits for the pid, which the kernel may
 * have given to another process.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace phonesim {

namespace {

// Resetting to -1 makes a second close do nothing, so the destructor may follow an earlier
// closeStdin.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Exit code 3 gives 3, and death by SIGKILL (9) gives 137. The result is never negative, which
// lets m_status use -1 for "not reaped yet".
int shellStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 255;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Stderr stderrMode) {
    int in[2], out[2], err[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]);
        return;
    }
    const bool separate = stderrMode == Stderr::separate;
    if (separate && pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (stderrMode != Stderr::inherited)
        posix_spawn_file_actions_adddup2(&actions, separate ? err[1] : out[1], 2);
    // Nothing else of ours may leak into the sandbox, whatever flags its creator forgot.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child inherits the caller's signal mask and its ignored signals. Without this reset, a
    // SIGPIPE blocked in the calling thread would stay blocked in the child.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    // Our copies of the child's ends must go: while this process held a write end, a reader of
    // that pipe would never see end of file.
    if (separate)
        ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]), ::close(out[0]);
        if (separate)
            ::close(err[0]);
        return;
    }
    m_pid = pid;
    m_stdin = in[1];
    m_stdout = out[0];
    m_stderr = separate ? err[0] : -1;
    for (int fd : {m_stdin, m_stdout, m_stderr})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    closeStdin();
    closeStdout();
    closeStderr();
    if (m_pid > 0 && m_status < 0) {
        kill();
        wait();
    }
}

void ChildProcess::closeStdin() {
    closeFd(m_stdin);
}

void ChildProcess::closeStdout() {
    closeFd(m_stdout);
}

void ChildProcess::closeStderr() {
    closeFd(m_stderr);
}

void ChildProcess::kill() {
    if (m_pid > 0 && m_status < 0)
        ::kill(m_pid, SIGKILL);
}

int ChildProcess::poll() {
    if (m_pid <= 0 || m_status >= 0)
        return m_status;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = shellStatus(status);
    return m_status;
}

int ChildProcess::wait() {
    if (m_pid <= 0 || m_status >= 0)
        return m_status;
    int status = 0;
    pid_t r;
    do
        r = waitpid(m_pid, &status, 0);
    while (r < 0 && errno == EINTR);
    // A failed wait is stored as 255, so later calls return at once instead of waiting again.
    m_status = r == m_pid ? shellStatus(status) : 255;
    return m_status;
}

// Checks every 5 ms, and at least once even with a zero timeout. Also true when no child was
// started.
bool ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (poll() < 0 && m_pid > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace phonesim
