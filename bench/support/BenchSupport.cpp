/*
 * Measures a benchmark run from inside the process: it times event deliveries, follows the copies
 * of a queue, reads CPU time and memory from the system, and starts the simulated phone as a child
 * process. Most CPU figures are running totals, so a caller reads one before and one after the
 * work and subtracts. The event-loop helpers keep the application alive while a benchmark waits,
 * whereas the bare copies block their caller until the last one has ended. Set-up that fails
 * throws, while a failed measurement mostly comes back as 0 or a negative number.
 */
#include "BenchSupport.h"

#include "State/AppState.h"
#include "phonesim/AdbFixture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace bench {

MeteredApplication::MeteredApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv) {
    m_deliveries.reserve(100'000);
}

bool MeteredApplication::notify(QObject* receiver, QEvent* event) {
    // Worker threads deliver events too; only the GUI thread's count.
    if (QThread::currentThread() != thread())
        return QCoreApplication::notify(receiver, event);
    // The depth is counted for unrecorded deliveries too. A recording started from inside an event
    // handler therefore finds m_depth above 0 and collects nothing until that handler has
    // returned, so recordFor has to be called from outside any delivery.
    if (!m_recording || m_depth > 0 || receiver == m_ignored) {
        ++m_depth;
        const bool result = QCoreApplication::notify(receiver, event);
        --m_depth;
        return result;
    }
    const bool isQueuedCall = receiver == this && event->type() == QEvent::MetaCall;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    ++m_depth;
    const bool result = QCoreApplication::notify(receiver, event);
    --m_depth;
    m_deliveries.push_back({start, Clock::now() - start, threadCpuSeconds() - cpuStart, isQueuedCall});
    return result;
}

void MeteredApplication::startRecording() {
    m_deliveries.clear();
    m_recording = true;
}

std::vector<MeteredApplication::Delivery> MeteredApplication::stopRecording() {
    m_recording = false;
    return std::exchange(m_deliveries, {});
}

std::vector<MeteredApplication::Delivery> MeteredApplication::recordFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Set before the loop runs, so that the timer's own event is left out. It points at a local
    // object and has to be cleared again before this method returns.
    m_ignored = &end;
    end.start(duration);
    startRecording();
    loop.exec();
    m_ignored = nullptr;
    return stopRecording();
}

PhoneProcess::PhoneProcess(const QString& storageFolder) {
    m_process.setProgram(QStringLiteral(PELLORA_PHONESIM));
    m_process.setArguments({QStringLiteral("--storage"), storageFolder});
    // Runs in the child before the program starts: the kernel kills the phone when the thread that
    // started it ends, even if the benchmark crashes. That thread must therefore live as long as
    // the phone is needed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // If the constructor throws below, ~PhoneProcess does not run, but m_process is still
    // destroyed, and QProcess then kills a child that is still running.
    m_process.start();
    // It prints its serial once it listens.
    if (!m_process.waitForStarted(10'000) || !m_process.waitForReadyRead(10'000))
        throw std::runtime_error("pellora-phonesim did not start");
    m_serial = QString::fromUtf8(m_process.readLine()).trimmed();
}

PhoneProcess::~PhoneProcess() {
    m_process.terminate();
    if (!m_process.waitForFinished(5'000))
        m_process.kill();
    m_process.waitForFinished(5'000);
}

bool PhoneProcess::connect(phonesim::AdbFixture& fixture) const {
    // The result of this command is not looked at; the state adb reports afterwards decides.
    fixture.adb({QStringLiteral("connect"), m_serial});
    if (fixture.waitForState(m_serial, QStringLiteral("device")))
        return true;
    std::fprintf(stderr, "the simulated phone did not connect\n");
    return false;
}

QueueTimeline::QueueTimeline(AppState& state)
    : m_state(state) {
    // The lambda captures this and the connection has no context object, so only the destructor's
    // disconnect stops calls into a destroyed timeline.
    m_connection = QObject::connect(&state, &AppState::queueChanged, [this] { queueChanged(); });
}

QueueTimeline::~QueueTimeline() {
    QObject::disconnect(m_connection);
}

double QueueTimeline::now() const {
    return std::chrono::duration<double>(Clock::now() - m_origin).count();
}

void QueueTimeline::queueChanged() {
    const QList<QueueItem>& queue = m_state.queue();
    // An empty queue leaves m_nextClaim at -1 and the next report tries again. Once something was
    // claimed, m_claimTimes keeps the finished batch from being started over.
    if (m_nextClaim < 0 && m_claimTimes.empty())
        m_nextClaim = queue.size() - 1;
    const double at = now();
    // One report can show several claims, which then share one time. An entry that was claimed and
    // has already ended is added here and taken out again below, in the same call.
    while (m_nextClaim >= 0 && m_nextClaim < queue.size() &&
           queue.at(m_nextClaim).status.kind != QueueItemStatus::Case::waiting) {
        m_running.push_back(m_nextClaim--);
        m_claimTimes.push_back(at);
        m_claimSum += at;
    }
    // The claims before any copy ended fill the free places; every later one follows a turn's end.
    if (m_copiesEnded == 0)
        m_firstFill = int(m_claimTimes.size());
    // The predicate also does the counting, which works because it is applied exactly once to each
    // element. An index beyond a shortened queue counts as ended.
    std::erase_if(m_running, [&](qsizetype index) {
        if (index >= queue.size() || queue.at(index).status.isTransferring())
            return false;
        ++m_copiesEnded;
        m_copyEnds += at;
        return true;
    });
}

// Must run before turnSeconds or reloadSeconds is read. With two places, claims at 0, 0, 3, 4 and
// 6 s and the end at 9 s, the turn ends sum to 3 + 4 + 6 + 2 * 9 = 31; less the claims' 13 that is
// 18 s, two places busy for 9 s. Both sums have one term per claim, so the origin of the times
// cancels out.
void QueueTimeline::finish() {
    const double at = now();
    m_turnEnds = 0;
    for (size_t i = size_t(m_firstFill); i < m_claimTimes.size(); ++i)
        m_turnEnds += m_claimTimes[i];
    m_turnEnds += m_firstFill * at;
}

double copyBare(const phonesim::AdbFixture& fixture, const QString& serial, bool isPush, const QString& folder,
                const QString& phoneFolder, int files, int streams) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto copyRest = [&] {
        // The shared counter gives each index to one worker. After a failure the others finish the
        // copy they are in and take no more.
        for (int i = next++; i < files && !failed; i = next++) {
            const QString name = QStringLiteral("f") + QString::number(i);
            const QString local = folder + QLatin1Char('/') + name;
            const QString remote = phoneFolder + QLatin1Char('/') + name;
            const phonesim::AdbResult result = fixture.adb(
                {QStringLiteral("-s"), serial, isPush ? QStringLiteral("push") : QStringLiteral("pull"),
                 isPush ? local : remote, isPush ? remote : local});
            if (result.exitCode != 0) {
                std::fprintf(stderr, "bare adb copy failed: %s\n", qPrintable(result.err));
                failed = true;
            }
        }
    };
    const auto start = Clock::now();
    if (streams == 1) {
        copyRest();
    } else {
        // The jthreads join at the end of this block, so the clock and the failure flag are read
        // after the last copy.
        std::vector<std::jthread> workers;
        for (int i = 0; i < streams; ++i)
            workers.emplace_back(copyRest);
    }
    const double seconds = secondsSince(start);
    return failed ? -1 : seconds;
}

namespace {

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

double usage(int who) {
    rusage used{};
    ::getrusage(who, &used);
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

} // namespace

// Two readings can be subtracted only if the same thread took both.
double threadCpuSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    return usage(RUSAGE_SELF);
}

double childrenCpuSeconds() {
    return usage(RUSAGE_CHILDREN);
}

namespace {

// A process or thread that has gone reads as empty, which the callers turn into 0.
QByteArray readProcFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of a /proc stat line after the command name, which is in parentheses and may hold
// blanks: utime is the 12th of them, stime, cutime and cstime follow.
QList<QByteArray> statFieldsAfterName(const QByteArray& stat) {
    // The last parenthesis is sought because the name may contain one itself: "7 (a) b) S 1" gives
    // "S" as field 0, which puts utime at index 11.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

double clockTicksOf(const QList<QByteArray>& fields, int first, int last) {
    if (fields.size() <= last)
        return 0;
    double ticks = 0;
    for (int i = first; i <= last; ++i)
        ticks += fields[i].toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

double cpuSecondsOf(qint64 pid) {
    return clockTicksOf(statFieldsAfterName(readProcFile(QStringLiteral("/proc/%1/stat").arg(pid))), 11, 14);
}

// Sums the threads alive now, so the time of one that has ended drops out of a later reading.
// Linux keeps at most 15 characters of a thread's name; a longer one never matches.
double threadsCpuSeconds(const QByteArray& name, bool asPrefix) {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray threadName = readProcFile(tasks.filePath(task + QStringLiteral("/comm"))).trimmed();
        if (asPrefix ? threadName.startsWith(name) : threadName == name)
            total += clockTicksOf(statFieldsAfterName(readProcFile(tasks.filePath(task + QStringLiteral("/stat")))),
                                  11, 12);
    }
    return total;
}

qint64 memoryKiB(const char* field) {
    // With the colon only the whole field name matches. "VmHWM: 5120 kB" yields 5120, and an
    // unknown field -1.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : readProcFile(QStringLiteral("/proc/self/status")).split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeakMemory() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

void runEventLoopFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runEventLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero time-out. It is polled about every 5 ms, which is how late a measured end can be
    // noticed.
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        runEventLoopFor(std::chrono::milliseconds(5));
    }
    return true;
}

void writeFiles(const QString& folder, const QString& prefix, int count, qsizetype bytes) {
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    const QByteArray contents(bytes, 'x');
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QLatin1Char('/') + prefix + QString::number(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != bytes)
            throw std::runtime_error("cannot write into " + folder.toStdString());
    }
}

// Sorts its own copy, so the caller's order stays. For 4, 1, 3, 2 it returns (2 + 3) / 2 = 2.5,
// and 0 for no values.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace bench
