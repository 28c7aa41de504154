#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <QMetaObject>

#include <chrono>
#include <functional>
#include <vector>

class AppState;

namespace phonesim {
class AdbFixture;
}

// Helpers shared by the benchmarks that drive the window state against the simulated phone.
namespace bench {

using Clock = std::chrono::steady_clock;

// Times every event the GUI thread delivers (outermost deliveries only), which is where all of
// our GUI-thread code runs: timers, queued calls, coroutine resumptions.
class MeteredApplication : public QCoreApplication {
public:
    struct Delivery {
        Clock::time_point start;
        Clock::duration length;
        // The GUI thread's own CPU time: the length without the time the thread was kept off it.
        double cpuSeconds;
        bool isQueuedCallToApplication; // how a copy's progress report reaches the GUI thread
    };

    MeteredApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    void startRecording();
    std::vector<Delivery> stopRecording();
    // Runs the event loop for the duration and returns what was delivered, without the timer
    // that ends the run.
    std::vector<Delivery> recordFor(std::chrono::milliseconds duration);

private:
    bool m_recording = false;
    const QObject* m_ignored = nullptr;
    int m_depth = 0;
    std::vector<Delivery> m_deliveries;
};

// A simulated phone in a process of its own (`pellora-phonesim`), as a real phone is outside ours:
// its threads and the shells it starts do not count as our process's work.
class PhoneProcess {
public:
    explicit PhoneProcess(const QString& storageFolder);
    ~PhoneProcess();
    PhoneProcess(const PhoneProcess&) = delete;
    PhoneProcess& operator=(const PhoneProcess&) = delete;

    QString serial() const { return m_serial; }
    qint64 pid() const { return m_process.processId(); }
    // `adb connect`s it through the fixture's server and waits until adb lists it as a device; says
    // so on the error stream when it does not.
    bool connect(phonesim::AdbFixture& fixture) const;

private:
    QProcess m_process;
    QString m_serial;
};

// Follows one batch of copies through a window state whose queue held nothing else: when each
// entry was claimed and when its copy ended. Every copy's turn ends only after the receiving pane
// has been listed again, and the scheduler claims the next entry only then: the claims after the
// first fill, and the batch's end for the last turns, mark when the turns ended. Each report
// costs it a look at the running entries only.
class QueueTimeline {
public:
    explicit QueueTimeline(AppState& state);
    ~QueueTimeline();
    QueueTimeline(const QueueTimeline&) = delete;
    QueueTimeline& operator=(const QueueTimeline&) = delete;

    // The enqueue operation has returned: the last turns have ended.
    void finish();
    int claims() const { return int(m_claimTimes.size()); }
    int copiesEnded() const { return m_copiesEnded; }
    // Summed over the entries: from the claim to the end of the turn, and from the copy's end to
    // the end of the turn (the reload and the claim that follows it). The sums need no pairing of
    // turns with claims, which may end in another order than they began.
    double turnSeconds() const { return m_turnEnds - m_claimSum; }
    double reloadSeconds() const { return m_turnEnds - m_copyEnds; }

private:
    void queueChanged();
    double now() const;

    AppState& m_state;
    Clock::time_point m_origin = Clock::now();
    QMetaObject::Connection m_connection;
    qsizetype m_nextClaim = -1; // claims go from the back of the batch to its front
    std::vector<qsizetype> m_running;
    std::vector<double> m_claimTimes;
    int m_firstFill = 0;
    int m_copiesEnded = 0;
    double m_claimSum = 0;
    double m_copyEnds = 0;
    double m_turnEnds = 0;
};

// Copies f0 … f(files-1) from the phone's `phoneFolder` into the local `folder`, or from there
// into the phone's `phoneFolder`, with one bare adb process per file, `streams` processes at a
// time; the seconds it took, or a negative number when a copy failed.
double copyBare(const phonesim::AdbFixture& fixture, const QString& serial, bool isPush, const QString& folder,
                const QString& phoneFolder, int files, int streams);

// CPU seconds of the calling thread.
double threadCpuSeconds();
// User + system CPU seconds of this process (`self`) or of its waited-for children.
double processCpuSeconds();
double childrenCpuSeconds();
// User + system CPU seconds of a running process and of the children it has waited for.
double cpuSecondsOf(qint64 pid);

// User + system CPU seconds of this process's threads with this name (as /proc shows it), or
// whose name begins with it.
double threadsCpuSeconds(const QByteArray& name, bool asPrefix = false);
// This process's memory figures in kB from /proc: "VmHWM" (peak resident), "VmRSS".
qint64 memoryKiB(const char* field);
// Starts a new peak: VmHWM becomes the current resident size.
void resetPeakMemory();

// Runs the event loop for the duration.
void runEventLoopFor(std::chrono::milliseconds duration);
// Runs the event loop until the condition holds; false at the time-out.
bool runEventLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Writes `count` files of `bytes` bytes named `prefix` + index into the folder.
void writeFiles(const QString& folder, const QString& prefix, int count, qsizetype bytes);

double median(std::vector<double> values);
double milliseconds(Clock::duration duration);
double secondsSince(Clock::time_point start);

} // namespace bench
