#include "BenchSupport.h"

#include "phonesim/AdbFixture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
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
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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
    fixture.adb({QStringLiteral("connect"), m_serial});
    return fixture.waitForState(m_serial, QStringLiteral("device"));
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

double cpuSecondsOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15)
        return 0;
    // utime, stime, cutime, cstime: fields 14 to 17 of the whole line.
    double ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields[i].toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

void runEventLoopFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runEventLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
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
