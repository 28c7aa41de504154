#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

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
    // `adb connect`s it through the fixture's server and waits until adb lists it as a device.
    bool connect(phonesim::AdbFixture& fixture) const;

private:
    QProcess m_process;
    QString m_serial;
};

// CPU seconds of the calling thread.
double threadCpuSeconds();
// User + system CPU seconds of this process (`self`) or of its waited-for children.
double processCpuSeconds();
double childrenCpuSeconds();
// User + system CPU seconds of a running process and of the children it has waited for.
double cpuSecondsOf(qint64 pid);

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
