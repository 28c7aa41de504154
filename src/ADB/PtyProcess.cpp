#include "ADB/PtyProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

[[noreturn]] void throwError(int error) {
    throw std::system_error(error, std::generic_category());
}

int checked(int result) {
    if (result < 0)
        throwError(errno);
    return result;
}

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

template <typename F> struct ScopeExit {
    F f;
    ~ScopeExit() { f(); }
};
template <typename F> ScopeExit(F) -> ScopeExit<F>;

void setCloseOnExec(int fd) {
    checked(::fcntl(fd, F_SETFD, checked(::fcntl(fd, F_GETFD)) | FD_CLOEXEC));
}

void setNonBlocking(int fd) {
    checked(::fcntl(fd, F_SETFL, checked(::fcntl(fd, F_GETFL)) | O_NONBLOCK));
}

// Our ends are opened close-on-exec at once where the system allows it, so that a child started
// by another thread meanwhile does not inherit them and keep the terminal or the pipe open.
std::pair<Fd, Fd> openPipe() {
    int ends[2];
#ifdef __linux__
    checked(::pipe2(ends, O_CLOEXEC));
    return {Fd(ends[0]), Fd(ends[1])};
#else
    checked(::pipe(ends));
    Fd read(ends[0]), write(ends[1]);
    setCloseOnExec(read.get());
    setCloseOnExec(write.get());
    return {std::move(read), std::move(write)};
#endif
}

Fd openMaster() {
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EINVAL) { // systems that take no O_CLOEXEC here
        fd = checked(::posix_openpt(O_RDWR | O_NOCTTY));
        setCloseOnExec(fd);
    }
    return Fd(checked(fd));
}

// The pair (master, slave). Raw mode passes the child's bytes unchanged; the wide window keeps
// adb from cutting long paths in its progress lines.
std::pair<Fd, Fd> openTerminal(unsigned short columns) {
    Fd master = openMaster();
    checked(::grantpt(master.get()));
    checked(::unlockpt(master.get()));
    char name[256];
    if (const int error = ::ptsname_r(master.get(), name, sizeof name))
        throwError(error);
    Fd slave(checked(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)));
    termios mode{};
    checked(::tcgetattr(slave.get(), &mode));
    ::cfmakeraw(&mode);
    checked(::tcsetattr(slave.get(), TCSANOW, &mode));
    winsize size{};
    size.ws_row = 50;
    size.ws_col = columns;
    checked(::ioctl(slave.get(), TIOCSWINSZ, &size));
    return {std::move(master), std::move(slave)};
}

// Pointers into `storage` for exec, ending with a null pointer.
std::vector<char*> cStrings(std::vector<QByteArray>& storage) {
    std::vector<char*> pointers;
    pointers.reserve(storage.size() + 1);
    for (QByteArray& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            int stdoutFd, int stderrFd) {
    std::vector<QByteArray> argv{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argv.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> envp;
    for (const QString& entry : environment.toStringList())
        envp.push_back(QFile::encodeName(entry));
    std::vector<char*> argvPointers = cStrings(argv);
    std::vector<char*> envpPointers = cStrings(envp);

    posix_spawn_file_actions_t actions;
    if (const int error = ::posix_spawn_file_actions_init(&actions))
        throwError(error);
    ScopeExit destroyActions{[&] { ::posix_spawn_file_actions_destroy(&actions); }};
    posix_spawnattr_t attributes;
    if (const int error = ::posix_spawnattr_init(&attributes))
        throwError(error);
    ScopeExit destroyAttributes{[&] { ::posix_spawnattr_destroy(&attributes); }};

    int error = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!error)
        error = ::posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (!error)
        error = ::posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    // The child starts with no blocked signals and default handlers, whatever this process set.
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    sigdelset(&allSignals, SIGKILL);
    sigdelset(&allSignals, SIGSTOP);
    if (!error)
        error = ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (!error)
        error = ::posix_spawnattr_setsigdefault(&attributes, &allSignals);
    if (!error)
        error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (!error)
        error = ::posix_spawn(&pid, argv.front().constData(), &actions, &attributes, argvPointers.data(),
                              envpPointers.data());
    if (error)
        throwError(error);
    return pid;
}

} // namespace

PtyProcess::PtyProcess(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, unsigned short terminalColumns) {
    auto [master, slave] = openTerminal(terminalColumns);
    auto [errorRead, errorWrite] = openPipe();
    setNonBlocking(master.get());
    setNonBlocking(errorRead.get());
    m_pid = spawn(program, arguments, environment, slave.get(), errorWrite.get());
    m_terminal = master.release();
    m_error = errorRead.release();
    try {
        watchExit();
    } catch (...) {
        // Without a way to notice its end the child cannot be watched: it is not left running.
        ::kill(m_pid, SIGKILL);
        reap();
        ::close(m_terminal);
        ::close(m_error);
        throw;
    }
}

PtyProcess::~PtyProcess() {
    for (int fd : {m_terminal, m_error})
        if (fd >= 0)
            ::close(fd);
    if (!m_reaped)
        reap();
    for (int fd : {m_exitNotice, m_exitNoticeWriter})
        if (fd >= 0)
            ::close(fd);
}

void PtyProcess::watchExit() {
#if defined(__linux__) && defined(SYS_pidfd_open)
    // A pidfd is readable once the child has ended; it is close-on-exec by itself.
    const long pidfd = ::syscall(SYS_pidfd_open, m_pid, 0);
    if (pidfd >= 0) {
        m_exitNotice = static_cast<int>(pidfd);
        return;
    }
#endif
    auto [read, write] = openPipe();
    m_exitNotice = read.release();
    m_exitNoticeWriter = write.release();
    m_exitWatcher = std::thread([pid = m_pid, fd = m_exitNoticeWriter] {
        // WNOWAIT leaves the child to reap(), which collects its status.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    });
}

PtyProcess::Exit PtyProcess::reap() {
    if (m_exitWatcher.joinable())
        m_exitWatcher.join();
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    m_reaped = true;
    if (result < 0)
        return {false, -1}; // collected elsewhere: the outcome is unknown, so not a success
    if (WIFSIGNALED(status))
        return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}
