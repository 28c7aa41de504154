// The device poll while idle: the start-up sequence against one simulated phone for a minute.
// The phone runs in a process of its own, so this process's CPU time is ours alone.
//   build/bench/bench_poll [seconds]
#include "Core/CancellationToken.h"
#include "State/AppState.h"
#include "State/StartupSequence.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The adb server the fixture started: our child with "nodaemon" on its command line.
qint64 adbServerPid() {
    // Walks the process table for a process whose parent is this one; ids are compared as text, as
    // they stand in the stat file.
    const QString parent = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        // An entry without both files, such as a process that ended after the folder was read, is
        // passed over.
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself hold blanks or parentheses, so
        // splitting starts after the last one. From "812 (adb) S 640 ..." this leaves "S", "640"
        // and so on, which puts the parent's id at index 1.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == parent.toLatin1() && cmdline.readAll().contains("nodaemon"))
            return entry.toLongLong();
    }
    return -1;
}

struct Poll {
    double busyMs = 0;
    int deliveries = 0;
};

// The GUI thread's deliveries grouped into polls: a poll's work is separated from the next by
// the 3 s sleep, so any quiet second starts a new one.
std::vector<Poll> groupIntoPolls(const std::vector<bench::MeteredApplication::Delivery>& deliveries) {
    // Deliveries must come in order of time. Ones that start at 0 ms, 5 ms and 3,020 ms, each a
    // millisecond long, give two polls, of two deliveries and of one.
    std::vector<Poll> polls;
    std::optional<bench::Clock::time_point> lastEnd;
    for (const auto& delivery : deliveries) {
        // The gap runs from the end of one delivery to the start of the next, so a long delivery
        // does not split its own poll. The first has no predecessor and opens a poll, which is why
        // back() below has an element to return.
        if (!lastEnd || delivery.start - *lastEnd > 1s)
            polls.emplace_back();
        // Lengths are summed instead of taking the span from first to last, so time spent waiting
        // for adb within a poll does not count as busy.
        polls.back().busyMs += bench::milliseconds(delivery.length);
        ++polls.back().deliveries;
        lastEnd = delivery.start + delivery.length;
    }
    return polls;
}

} // namespace

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::MeteredApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

    phonesim::AdbFixture fixture; // a private adb server and HOME (the local pane's folder)
    bench::writeFiles(fixture.home() + QStringLiteral("/Documents"), QStringLiteral("note"), 20, 100);
    QTemporaryDir storage;
    bench::writeFiles(storage.path() + QStringLiteral("/DCIM/Camera"), QStringLiteral("IMG_"), 50, 1000);
    bench::writeFiles(storage.path() + QStringLiteral("/Download"), QStringLiteral("file"), 10, 1000);
    bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture))
        return 1;

    auto state = AppState::designPreview();
    auto cancellation = std::make_shared<CancellationToken>();
    auto startup = runStartupSequence(state.get(), cancellation);
    // Waiting for the connection, the end of the refresh and a filled phone pane keeps the costly
    // first load out of the idle figures.
    const bool started = bench::runEventLoopUntil(
        [&] {
            return state->device().isConnected && !state->isRefreshingDevice() &&
                   !state->isLoadingAndroid() && !state->androidItems().isEmpty();
        },
        30s);
    if (!started) {
        std::fprintf(stderr, "the start-up sequence did not find the phone\n");
        return 1;
    }
    bench::runEventLoopFor(1s); // the first poll's sleep has begun

    // Looked up before the baselines are read, so that the walk through the process table is not
    // charged to the poll.
    const qint64 serverPid = adbServerPid();
    // CPU counters only ever grow, so each is read here and again after the recording, and the
    // difference is the cost of the window.
    const double self0 = bench::processCpuSeconds();
    const double children0 = bench::childrenCpuSeconds();
    const double gui0 = bench::threadCpuSeconds();
    const double server0 = bench::cpuSecondsOf(serverPid);
    const double phone0 = bench::cpuSecondsOf(phone.pid());
    const auto start = bench::Clock::now();
    const auto deliveries = app.recordFor(std::chrono::seconds(seconds));
    // Shares are taken of the time that really passed, since the recording may run a little over
    // the seconds asked for.
    const double wall = bench::secondsSince(start);
    const double self = bench::processCpuSeconds() - self0;
    const double children = bench::childrenCpuSeconds() - children0;
    const double gui = bench::threadCpuSeconds() - gui0;
    const double server = bench::cpuSecondsOf(serverPid) - server0;
    const double phoneCpu = bench::cpuSecondsOf(phone.pid()) - phone0;
    // Read before the cancellation, so that ending the sequence cannot change the answer.
    const bool stillConnected = state->device().isConnected;

    // The sequence holds a bare pointer to the state, so it is told to stop and waited for while
    // the state is still alive.
    cancellation->cancel();
    QCoro::waitFor(std::move(startup));

    const std::vector<Poll> polls = groupIntoPolls(deliveries);
    std::vector<double> busy;
    for (const Poll& poll : polls)
        busy.push_back(poll.busyMs);
    // With no deliveries max_element would return end(), which must not be dereferenced.
    const double maxBusy = busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end());
    // At least 1, so that the per-poll figures do not divide by zero when nothing was recorded.
    const double pollCount = std::max<double>(double(polls.size()), 1);

    std::printf("idle device poll, %.1f s, %zu polls, phone %s\n", wall, polls.size(),
                stillConnected ? "connected throughout" : "LOST");
    std::printf("GUI thread per poll: busy median %.3f ms, max %.3f ms (target <= 2 ms); "
                "GUI-thread CPU %.3f ms/poll\n",
                bench::median(busy), maxBusy, gui * 1000 / pollCount);
    // As an example, 0.3 s of CPU over 60 s is 0.5 % of a core, and over 20 polls 15 ms for each.
    std::printf("this process: %.3f s CPU = %.3f %% of one core (target <= 1 %%), %.1f ms/poll\n", self,
                self / wall * 100, self * 1000 / pollCount);
    std::printf("adb clients and other ended children: %.3f s CPU = %.3f %% of one core\n", children,
                children / wall * 100);
    std::printf(
        "adb server: %.3f s CPU = %.3f %%; simulated phone (own process and its shells): %.3f s = %.3f %%\n",
        server, server / wall * 100, phoneCpu, phoneCpu / wall * 100);
    // The exit code reflects the connection alone; the targets are printed for the reader and do
    // not fail the run.
    return stillConnected ? 0 : 1;
}
