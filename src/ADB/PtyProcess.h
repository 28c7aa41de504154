#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <thread>

// A child whose standard output is a pseudo-terminal and whose standard error is a pipe, with
// standard input from /dev/null. adb prints copy progress only when its output is a terminal.
// The child is started with posix_spawn, which is safe in a threaded process.
class PtyProcess {
public:
    struct Exit {
        bool signaled = false;
        int value = 0; // the exit status, or the number of the signal that ended the child

        bool succeeded() const { return !signaled && value == 0; }
    };

    // Throws std::system_error when the child cannot be started.
    PtyProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               unsigned short terminalColumns);
    // A child still running loses its terminal (its writes fail) and is then waited for.
    ~PtyProcess();

    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Non-blocking read ends of the terminal and of the error pipe.
    int terminalFd() const { return m_terminal; }
    int errorFd() const { return m_error; }
    // Becomes readable when the child has ended.
    int exitFd() const { return m_exitNotice; }

    // Waits for the child's end and collects its status; call once.
    Exit reap();

private:
    void watchExit();

    pid_t m_pid = -1;
    int m_terminal = -1;
    int m_error = -1;
    int m_exitNotice = -1;
    // Without pidfd_open a thread waits for the child (without collecting it) and writes here.
    int m_exitNoticeWriter = -1;
    std::thread m_exitWatcher;
    bool m_reaped = false;
};
