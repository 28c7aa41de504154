// pellora-phonesim-storage RUNTIME [FOLDER MOUNTPOINT]
//
// The simulated phone's helper, started by it with a pipe as standard input. It mounts FOLDER at
// MOUNTPOINT as the phone's shared storage (CaseFoldingFs) when asked to, prints "ready" (or
// "error: …") on standard output, and serves until that pipe ends: when the phone stops, and also
// when it crashes or is killed. Then it unmounts and removes the phone's RUNTIME folder, so that
// no dead mount and no temporary folder outlives the phone.
#include "CaseFoldingFs.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <ftw.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

void say(const std::string& line) {
    const std::string text = line + '\n';
    [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, text.data(), text.size());
}

sigset_t stopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stop, s);
    return stop;
}

// Until standard input ends or one of the stop signals comes.
void waitForTheEnd() {
    const sigset_t stop = stopSignals();
    const int signals = ::signalfd(-1, &stop, SFD_CLOEXEC);
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (fds[0].revents) {
            char byte;
            const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return;
        }
    }
}

// A lazy unmount: whatever still has a file open there keeps it, and nothing new gets in.
void unmount(const std::string& mountPoint) {
    if (::umount2(mountPoint.c_str(), MNT_DETACH) == 0 || errno != EPERM)
        return;
    // Mounted through fusermount3 by a user without the right to unmount.
    const char* argv[] = {"fusermount3", "-u", "-z", mountPoint.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        ::waitpid(pid, nullptr, 0);
}

// Everything below the folder that lies on its own file system, links removed and not followed:
// a mount point still in use, or a storage folder mounted there, is left alone.
void removeTree(const std::string& folder) {
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat*, int, FTW*) {
            ::remove(path);
            return 0;
        },
        64, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

struct Served {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s RUNTIME [FOLDER MOUNTPOINT]\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before any thread starts, so that they all reach the signalfd and none kills us
    // before the clean-up.
    const sigset_t stop = stopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Modes arrive with the caller's umask applied already.
    ::umask(0);
    const std::string runtime = argv[1];
    if (argc == 2) {
        say("ready");
        waitForTheEnd();
        removeTree(runtime);
        return 0;
    }
    const std::string folder = argv[2];
    const std::string mountPoint = argv[3];

    // One descriptor per entry the kernel knows of: a folder of many thousands must fit.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    std::optional<phonesim::CaseFoldingFs> fs;
    try {
        fs.emplace(folder);
    } catch (const std::exception& e) {
        say(std::string("error: ") + e.what());
        return 1;
    }
    const char* options[] = {argv[0], "-o",
                             "allow_other,default_permissions,fsname=phonesim-storage,subtype=phonesim"};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(options));
    fuse_session* session =
        fuse_session_new(&args, &phonesim::CaseFoldingFs::operations(), sizeof(fuse_lowlevel_ops), &*fs);
    if (!session) {
        say("error: cannot start a FUSE session");
        fuse_opt_free_args(&args);
        return 1;
    }
    if (fuse_session_mount(session, mountPoint.c_str()) != 0) {
        say("error: cannot mount " + mountPoint + " (is /dev/fuse there, and may this user mount?)");
        fuse_session_destroy(session);
        fuse_opt_free_args(&args);
        return 1;
    }

    Served served;
    std::thread loop([&] {
        fuse_loop_config* config = fuse_loop_cfg_create();
        fuse_loop_cfg_set_clone_fd(config, 0);
        fuse_loop_cfg_set_max_threads(config, 32);
        fuse_session_loop_mt(session, config);
        fuse_loop_cfg_destroy(config);
        std::lock_guard lock(served.mutex);
        served.ended = true;
        served.changed.notify_all();
    });
    say("ready");
    waitForTheEnd();

    fuse_session_exit(session);
    unmount(mountPoint);
    // The loop ends once the kernel lets go of the file system, at once unless a file is still open
    // there; then leaving is what cuts it off.
    bool ended = false;
    {
        std::unique_lock lock(served.mutex);
        ended = served.changed.wait_for(lock, 3s, [&] { return served.ended; });
    }
    removeTree(runtime);
    if (!ended)
        std::_Exit(0);
    loop.join();
    // Unmounted already; this lets the session go of its mount point and closes its descriptor.
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    // The session took apart the arguments into a list of its own, which is ours to free.
    fuse_opt_free_args(&args);
    return 0;
}
