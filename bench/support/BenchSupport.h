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
    // `adb connect`s it through the fixture's server and waits until adb lists it as a device.
    bool connect(phonesim::AdbFixture& fixture) const;

private:
    QProcess m_process;
    QString m_serial;
};

// Follows one batch of copies from the phone into the local pane through a window state whose
// queue held nothing else: when each entry was claimed, when its copy ended and when the reload
// of the local pane that every copy waits for (with fresh ids, each one changes the pane's items)
// was applied. Each report costs it a look at the running entries only.
class QueueTimeline {
public:
    explicit QueueTimeline(AppState& state);
    ~QueueTimeline();
    QueueTimeline(const QueueTimeline&) = delete;
    QueueTimeline& operator=(const QueueTimeline&) = delete;

    int claims() const { return m_claims; }
    int copiesEnded() const { return m_copiesEnded; }
    int reloads() const { return m_reloads; }
    // Summed over the entries: from the claim to the end of the reload (the copy's whole turn),
    // and from the copy's end to the end of the reload. The sums need no pairing of reloads with
    // copies, which may end in another order.
    double turnSeconds() const { return m_reloadEnds - m_claimTimes; }
    double reloadSeconds() const { return m_reloadEnds - m_copyEnds; }

private:
    void queueChanged();
    double now() const;

    AppState& m_state;
    Clock::time_point m_origin = Clock::now();
    QMetaObject::Connection m_queueConnection;
    QMetaObject::Connection m_itemsConnection;
    qsizetype m_nextClaim = -1; // claims go from the back of the batch to its front
    std::vector<qsizetype> m_running;
    int m_claims = 0;
    int m_copiesEnded = 0;
    int m_reloads = 0;
    double m_claimTimes = 0;
    double m_copyEnds = 0;
    double m_reloadEnds = 0;
};

// Pulls `phoneFolder`/`prefix`0 … `prefix`(files-1) into `localFolder` with one bare adb process
// per file, `streams` processes at a time; the seconds it took, or a negative number when a pull
// failed.
double pullBare(const phonesim::AdbFixture& fixture, const QString& serial, const QString& phoneFolder,
                const QString& prefix, const QString& localFolder, int files, int streams);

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
