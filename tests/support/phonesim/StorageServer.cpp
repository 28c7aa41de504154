/*
 * Starts the storage helper as a child process and keeps it tied to this object. The constructor
 * blocks until the helper's first output line is "ready", and turns any other answer, or silence,
 * into an exception. Stopping closes the helper's input, waits, kills it if it lingers, and then
 * asks the file system itself whether the mount has gone.
 */
#include "StorageServer.h"

#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace phonesim {

namespace {

using namespace std::chrono_literals;

const std::string helperProgram = PHONESIM_STORAGE_HELPER;

// The first line the helper prints, or what it printed before it ended.
std::string firstLine(ChildProcess& helper, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline spans all reads, so a line that arrives in pieces cannot extend the wait.
        // What came so far is returned.
        if (left <= 0ms)
            return text;
        pollfd fd{helper.stdoutFd(), POLLIN, 0};
        if (::poll(&fd, 1, int(left.count())) < 0 && errno != EINTR)
            return text;
        char buffer[512];
        const ssize_t n = ::read(helper.stdoutFd(), buffer, sizeof buffer);
        if (n == 0)
            return text;
        if (n > 0)
            text.append(buffer, size_t(n));
        if (const auto newline = text.find('\n'); newline != std::string::npos)
            return text.substr(0, newline);
    }
}

bool mounted(const std::string& path) {
    struct stat here {}, parent {};
    if (::stat(path.c_str(), &here) != 0)
        return errno == ENOTCONN; // a FUSE mount whose server is gone
    // A folder with a file system mounted on it has another device number than its parent.
    return ::stat((path + "/..").c_str(), &parent) == 0 && here.st_dev != parent.st_dev;
}

} // namespace

StorageServer::StorageServer(const std::string& runtimeFolder, const std::string& folder,
                             const std::string& mountPoint)
    : m_mountPoint(mountPoint) {
    std::vector<std::string> argv = {helperProgram, runtimeFolder};
    if (!mountPoint.empty())
        argv.insert(argv.end(), {folder, mountPoint});
    m_helper = std::make_unique<ChildProcess>(argv, ChildProcess::Stderr::inherited);
    if (m_helper->pid() < 0)
        throw std::runtime_error("cannot start " + helperProgram);
    const std::string answer = firstLine(*m_helper, 30s);
    if (answer == "ready")
        return;
    // The destructor does not run for an object whose constructor throws, so the helper and any
    // mount are cleared away here.
    stop();
    throw std::runtime_error(
        (answer.empty() ? "the storage helper did not answer" : answer) +
        (mountPoint.empty() ? "" : "; PELLORA_PHONESIM_STORAGE=plain serves the storage as a plain folder"));
}

StorageServer::~StorageServer() {
    stop();
}

bool StorageServer::stop() {
    if (!m_helper)
        return true;
    // The end of its input is the helper's signal to unmount and clean up.
    m_helper->closeStdin();
    if (!m_helper->waitFor(10s)) {
        m_helper->kill();
        m_helper->wait();
    }
    m_helper.reset();
    // A killed helper may leave its mount behind. MNT_DETACH takes it out of the folder tree even
    // while files on it are open.
    if (!m_mountPoint.empty() && mounted(m_mountPoint))
        ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    return m_mountPoint.empty() || !mounted(m_mountPoint);
}

} // namespace phonesim
