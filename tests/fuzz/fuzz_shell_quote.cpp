// Shell quoting: for any text s, the phone's shell given `printf %s <quoted s>` prints exactly s.
#include "ADB/ADBClient.h"
#include "FuzzCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs `mksh -c command` and returns what it printed on standard output.
QByteArray runInMksh(const QByteArray& command) {
    int out[2];
    FUZZ_CHECK(::pipe2(out, O_CLOEXEC) == 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const char* argv[] = {"mksh", "-c", command.constData(), nullptr};
    const char* env[] = {"PATH=/usr/bin:/bin", nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "mksh", &actions, nullptr, const_cast<char**>(argv), const_cast<char**>(env));
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FUZZ_CHECK(spawned == 0);
    QByteArray printed;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        printed.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    FUZZ_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return printed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A command line cannot hold NUL.
    QString text = QString::fromUtf8(fuzz::bytes(data, size));
    text.remove(QChar(0));
    const QString command = QStringLiteral("printf %s ") + ADBClient::shellQuote(text);
    FUZZ_CHECK(runInMksh(command.toUtf8()) == text.toUtf8());
    return 0;
}
