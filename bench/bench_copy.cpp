// Copies through ADBClient::pull/push side by side with bare `adb pull/push` of the same items,
// with output to a pipe (no progress) and to a terminal (progress), against the simulated phone
// running as a process of its own, so that this process's CPU time is the copy runner's alone.
// The limits apply to the ratio against adb on a terminal, which prints the progress we read
// (on a pipe adb prints none), and to our CPU share. Each round runs the three side by side; the
// ratio is taken within each round and reported as min / median / max over the rounds.
//   bench_copy [rounds] [only the cases whose name holds this]
#include "ADB/ADBClient.h"
#include "ADB/PtyProcess.h"
#include "phonesim/AdbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
};

double cpuSecondsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Run measure(const std::function<void()>& copy) {
    const double cpuBefore = cpuSecondsSoFar();
    QElapsedTimer timer;
    timer.start();
    copy();
    return {double(timer.nsecsElapsed()) / 1e9, cpuSecondsSoFar() - cpuBefore};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(1);
    generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
}

void removeAll(const QString& path) {
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A pull copies the phone's `item` into the local folder; a push copies the local "up/`item`"
// into the phone's "Up" folder. A copy "again" finds the item there already, from the run before.
struct Case {
    QString name;
    bool isPull;
    QString item;
    bool isFolder;
    qint64 bytes; // folders 0, as the queue passes them: listings give folders no size
    double allowedRatio;
    bool again = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir storage, local;
    phonesim::AdbFixture adb;
    QProcess phone;
    phone.start(QStringLiteral(PELLORA_PHONESIM), {u"--storage"_s, storage.path()});
    if (!phone.waitForReadyRead(20'000))
        qFatal("the simulated phone did not start");
    const QString serial = QString::fromUtf8(phone.readLine()).trimmed();
    adb.adb({u"connect"_s, serial});
    if (!adb.waitForState(serial, u"device"_s))
        qFatal("adb does not see the simulated phone");

    const qint64 big = qint64(1) << 30;
    QList<Case> cases{
        {u"pull 1 GiB file"_s, true, u"big.bin"_s, false, big, 1.03},
        {u"push 1 GiB file"_s, false, u"big.bin"_s, false, big, 1.03},
        {u"pull 1000 x 10 kB"_s, true, u"Folder"_s, true, 0, 1.05},
        {u"push 1000 x 10 kB"_s, false, u"Folder"_s, true, 0, 1.05},
        {u"pull 1000 again"_s, true, u"Folder"_s, true, 0, 1.05, true},
        {u"push 1000 again"_s, false, u"Folder"_s, true, 0, 1.05, true},
    };
    if (argc > 2)
        cases.removeIf([&](const Case& c) { return !c.name.contains(QString::fromLocal8Bit(argv[2])); });
    if (std::any_of(cases.cbegin(), cases.cend(), [](const Case& c) { return !c.isFolder; })) {
        writeFile(storage.filePath(u"big.bin"_s), big);
        writeFile(local.filePath(u"up/big.bin"_s), big);
    }
    for (int i = 0; i < 1000; ++i) {
        writeFile(storage.filePath(u"Folder/f%1.bin"_s.arg(i)), 10'000);
        writeFile(local.filePath(u"up/Folder/f%1.bin"_s.arg(i)), 10'000);
    }
    QDir().mkpath(storage.filePath(u"Up"_s));

    std::printf("%-18s %8s %9s %9s %9s %23s %7s %8s %8s\n", "case", "ours s", "adb|pipe", "adb|tty",
                "ratio|pipe", "ratio|tty min/med/max", "allowed", "our CPU", "reports");
    bool withinLimits = true;
    for (const Case& c : cases) {
        const QString phonePath = (c.isPull ? u"/sdcard/"_s : u"/sdcard/Up/"_s) + c.item;
        const QString localPath = c.isPull ? local.filePath(c.item) : local.filePath(u"up/"_s + c.item);
        const QString destination = ADBClient::adbDestination(c.isPull ? localPath : phonePath, c.isFolder);
        // What a run leaves, removed before the next.
        const QString copied = c.isPull ? localPath : storage.filePath(u"Up/"_s + c.item);
        const QStringList arguments = c.isPull
                                          ? QStringList{u"-s"_s, serial, u"pull"_s, phonePath, destination}
                                          : QStringList{u"-s"_s, serial, u"push"_s, localPath, destination};
        int reports = 0;
        // As the queue copies: onto the item's own path, a push to a new name straight to it.
        const auto viaClient = [&] {
            int count = 0;
            const auto onProgress = [&](double, qint64, qint64) { ++count; };
            if (c.isPull)
                ADBClient::pull(serial, phonePath, localPath, c.bytes, onProgress,
                                c.isFolder ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file);
            else
                ADBClient::push(serial, localPath, phonePath, c.bytes, onProgress, c.again);
            reports = count;
        };
        // adb as a script runs it: no progress is printed to a pipe.
        const auto adbOnPipe = [&] {
            if (adb.adb(arguments).exitCode != 0)
                qFatal("bare adb failed");
        };
        // adb as a terminal runs it: progress printed, read at once by a plain reader.
        const auto adbOnTerminal = [&] {
            QProcessEnvironment environment = adb.environment();
            environment.insert(u"TERM"_s, u"xterm"_s);
            PtyProcess child(*ADBClient::resolveADBPath(), arguments, environment, 200);
            QByteArray buffer(1 << 16, Qt::Uninitialized);
            pollfd fds[2] = {{child.terminalFd(), POLLIN, 0}, {child.exitFd(), POLLIN, 0}};
            while (!fds[1].revents) {
                ::poll(fds, 2, -1);
                while (::read(child.terminalFd(), buffer.data(), size_t(buffer.size())) > 0) {
                }
            }
            if (!child.reap().succeeded())
                qFatal("bare adb failed");
        };
        const std::function<void()> variants[] = {viaClient, adbOnPipe, adbOnTerminal};
        std::vector<double> seconds[3], cpuShare, againstTerminal;
        removeAll(copied);
        if (c.again)
            adbOnPipe();
        for (int round = 0; round < rounds; ++round) {
            // Rotating the order evens out the page cache and the machine's warming up.
            for (int step = 0; step < 3; ++step) {
                const int variant = (round + step) % 3;
                if (!c.again)
                    removeAll(copied);
                const Run run = measure(variants[variant]);
                seconds[variant].push_back(run.seconds);
                if (variant == 0)
                    cpuShare.push_back(run.cpuSeconds / run.seconds);
            }
            againstTerminal.push_back(seconds[0].back() / seconds[2].back());
        }
        removeAll(copied);
        const double ours = median(seconds[0]);
        const double ratio = median(againstTerminal);
        withinLimits = withinLimits && ratio <= c.allowedRatio && median(cpuShare) <= 0.02;
        std::printf("%-18s %8.3f %9.3f %9.3f %9.3f %7.3f %7.3f %7.3f %7.2f %7.2f%% %8d\n", qPrintable(c.name),
                    ours, median(seconds[1]), median(seconds[2]), ours / median(seconds[1]),
                    *std::min_element(againstTerminal.begin(), againstTerminal.end()), ratio,
                    *std::max_element(againstTerminal.begin(), againstTerminal.end()), c.allowedRatio,
                    100 * median(cpuShare), reports);
    }
    phone.terminate();
    phone.waitForFinished();
    std::printf(withinLimits ? "all within limits\n" : "OUT OF LIMITS\n");
    return withinLimits ? 0 : 1;
}
