// Listing a 10,000-entry phone folder end to end (the window state through the real adb and the
// simulated phone) against a bare `adb shell ls -la` of the same folder, interleaved.
//   build/bench/bench_browse [repetitions]
#include "State/AppState.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>

// Times the window state's listing and a raw adb listing of one folder by turns, then prints both
// medians and their ratio. The folder is filled before the phone process starts, and the device is
// refreshed before the first browse, so neither job falls into a timed span. A wrong entry count
// or a failing adb ends the run with exit code 1, which keeps broken listings out of the figures.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::MeteredApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
    constexpr int entries = 10'000;

    phonesim::AdbFixture fixture;
    QTemporaryDir storage;
    bench::writeFiles(storage.path() + QStringLiteral("/Big"), QStringLiteral("IMG_2024_"), entries, 0);
    const bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture))
        return 1;
    QTemporaryDir local;
    auto state = AppState::designPreview();
    QCoro::waitFor(state->browseMac(local.path()));
    QCoro::waitFor(state->refreshDevice(false));

    const QString folder = QStringLiteral("/sdcard/Big");
    // The trailing slash makes ls list what is inside the folder even where the path itself is a
    // link.
    const QStringList bare{QStringLiteral("-s"), phone.serial(),        QStringLiteral("shell"),
                           QStringLiteral("ls"), QStringLiteral("-la"), folder + QLatin1Char('/')};
    std::vector<double> ours, baseline;
    // One extra round pays for cold caches: with 15 repetitions 16 rounds run, and round 0 is
    // dropped from both lists.
    for (int i = 0; i < repetitions + 1; ++i) {
        auto start = bench::Clock::now();
        QCoro::waitFor(state->browseAndroid(folder));
        const double oursMs = bench::milliseconds(bench::Clock::now() - start);
        if (state->androidItems().size() != entries) {
            std::fprintf(stderr, "listed %lld entries\n", qlonglong(state->androidItems().size()));
            return 1;
        }
        start = bench::Clock::now();
        const phonesim::AdbResult result = fixture.adb(bare);
        const double bareMs = bench::milliseconds(bench::Clock::now() - start);
        if (result.exitCode != 0) {
            std::fprintf(stderr, "bare adb failed: %s\n", qPrintable(result.err));
            return 1;
        }
        if (i == 0)
            continue; // warm-up
        ours.push_back(oursMs);
        baseline.push_back(bareMs);
    }
    // Medians keep one stalled round from moving the result; 120 ms against 100 ms gives a ratio
    // of 1.20, just on target.
    const double oursMedian = bench::median(ours);
    const double bareMedian = bench::median(baseline);
    std::printf("listing %d entries, %d interleaved repetitions (medians)\n", entries, repetitions);
    std::printf("browseAndroid: %.1f ms; bare adb shell ls -la: %.1f ms; ratio %.2f (target <= 1.2)\n",
                oursMedian, bareMedian, oursMedian / bareMedian);
    return 0;
}
