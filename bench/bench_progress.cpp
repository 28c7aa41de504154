// What a running copy's progress reports cost the GUI thread: a real pull of a file from the
// simulated phone, throttled so that it runs for seconds, with every report timed where the GUI
// thread handles it. adb writes a line per 64 KiB; the default file is 100 of them, so that each
// is a whole percent and none is merged away. Run once with an empty queue and once behind 5,000
// finished items. The state is the window's, with the list models its views read.
//   build/bench/bench_progress [KiB] [KiB/s]
#include "State/AppState.h"
#include "Views/ViewState.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::MeteredApplication app(argc, argv);
    const qint64 kibibytes = argc > 1 ? std::atoll(argv[1]) : 6'400;
    const qint64 rate = argc > 2 ? std::atoll(argv[2]) : 1'280;

    phonesim::AdbFixture fixture;
    // In this process: only the simulator in the tests' library can throttle.
    phonesim::Device& phone = fixture.addDevice();
    bench::writeFiles(phone.storagePath() + QStringLiteral("/Video"), QStringLiteral("big"), 1,
                      kibibytes << 10);
    phone.setThrottle(rate << 10);
    if (!fixture.connect(phone)) {
        std::fprintf(stderr, "the simulated phone did not connect\n");
        return 1;
    }
    ViewState view;
    AppState* state = view.appState();
    QCoro::waitFor(state->refreshDevice(false));

    for (const int history : {0, 5'000}) {
        QTemporaryDir local;
        QCoro::waitFor(state->browseMac(local.path()));
        QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Video")));
        QList<QueueItem> finished;
        for (int i = 0; i < history; ++i)
            finished.append({QUuid::createUuid(), QStringLiteral("f%1").arg(i), false,
                             QStringLiteral("/sdcard/Many/f%1").arg(i),
                             local.filePath(QStringLiteral("f%1").arg(i)), TransferDirection::androidToMac,
                             QueueItemStatus::completed(), 10'240});
        state->setQueue(finished);
        state->selectAllVisible(BrowserSide::android);

        const auto start = bench::Clock::now();
        app.startRecording();
        QCoro::waitFor(state->transferAndroidToMac());
        const auto deliveries = app.stopRecording();
        const double seconds = bench::secondsSince(start);
        if (state->queue().first().status.kind != QueueItemStatus::Case::completed) {
            std::fprintf(stderr, "the copy did not complete\n");
            return 1;
        }

        int reports = 0;
        double reportMs = 0, longestMs = 0, allMs = 0, cpuMs = 0, longestCpuMs = 0;
        for (const auto& delivery : deliveries) {
            const double ms = bench::milliseconds(delivery.length);
            allMs += ms;
            if (!delivery.isQueuedCallToApplication)
                continue;
            ++reports;
            reportMs += ms;
            longestMs = std::max(longestMs, ms);
            cpuMs += delivery.cpuSeconds * 1000;
            longestCpuMs = std::max(longestCpuMs, delivery.cpuSeconds * 1000);
        }
        std::printf("%lld KiB at %lld KiB/s behind %d finished items: %.1f s, %d progress reports (one per "
                    "%.0f KiB)\n",
                    qlonglong(kibibytes), qlonglong(rate), history, seconds, reports,
                    reports ? double(kibibytes) / reports : 0.0);
        std::printf("  GUI thread per report: mean %.4f ms, longest %.4f ms (target <= 0.1 ms); "
                    "all GUI work during the copy %.1f ms\n",
                    reports ? reportMs / reports : 0.0, longestMs, allMs);
        // A loaded machine keeps the thread off its CPU now and then; this is the report's own cost.
        std::printf("  GUI thread CPU per report: mean %.4f ms, longest %.4f ms\n",
                    reports ? cpuMs / reports : 0.0, longestCpuMs);
    }
    return 0;
}
