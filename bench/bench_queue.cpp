// A queue of 1,000 small files from the phone, three at a time through the window state, against
// the same files pulled one bare adb process after another. Rounds alternate between the two. For
// reference, the files are also pulled by three bare adb streams side by side: the floor that adb
// and the simulated phone set for three at a time.
//   build/bench/bench_queue [rounds] [files]
#include "Models/AppState.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Pulls /sdcard/Many/f0 … f(files-1) into `folder` with one bare adb process per file, `streams`
// processes at a time; the seconds it took, or a negative number when a pull failed.
double pullBare(const phonesim::AdbFixture& fixture, const QString& serial, const QString& folder, int files,
                int streams) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto pullRest = [&] {
        for (int i = next++; i < files && !failed; i = next++) {
            const QString name = QStringLiteral("f") + QString::number(i);
            const phonesim::AdbResult result =
                fixture.adb({QStringLiteral("-s"), serial, QStringLiteral("pull"),
                             QStringLiteral("/sdcard/Many/") + name, folder + QLatin1Char('/') + name});
            if (result.exitCode != 0) {
                std::fprintf(stderr, "bare adb pull failed: %s\n", qPrintable(result.err));
                failed = true;
            }
        }
    };
    const auto start = bench::Clock::now();
    if (streams == 1) {
        pullRest();
    } else {
        std::vector<std::jthread> workers;
        for (int i = 0; i < streams; ++i)
            workers.emplace_back(pullRest);
    }
    const double seconds = bench::secondsSince(start);
    return failed ? -1 : seconds;
}

} // namespace

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::MeteredApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1'000;

    phonesim::AdbFixture fixture;
    QTemporaryDir storage;
    bench::writeFiles(storage.path() + QStringLiteral("/Many"), QStringLiteral("f"), files, 10 * 1024);
    const bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture)) {
        std::fprintf(stderr, "the simulated phone did not connect\n");
        return 1;
    }
    auto state = AppState::designPreview();
    QCoro::waitFor(state->refreshDevice(false));

    std::vector<double> ours, sequential, threeBare;
    double guiBusyMs = 0; // over all rounds
    for (int round = 0; round < rounds; ++round) {
        {
            QTemporaryDir local;
            QCoro::waitFor(state->browseMac(local.path()));
            QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Many")));
            state->clearQueue();
            state->selectAllVisible(BrowserSide::android);
            const auto start = bench::Clock::now();
            app.startRecording();
            QCoro::waitFor(state->transferAndroidToMac());
            const auto deliveries = app.stopRecording();
            ours.push_back(bench::secondsSince(start));
            for (const auto& delivery : deliveries)
                guiBusyMs += bench::milliseconds(delivery.length);
            const auto copied = QDir(local.path()).entryList(QDir::Files).size();
            const bool allCompleted =
                std::all_of(state->queue().cbegin(), state->queue().cend(), [](const QueueItem& item) {
                    return item.status.kind == QueueItemStatus::Case::completed;
                });
            if (copied != files || state->queue().size() != files || !allCompleted ||
                state->macItems().size() != files) {
                std::fprintf(stderr, "the queue copied %lld of %d files\n", qlonglong(copied), files);
                return 1;
            }
        }
        for (auto [streams, times] : {std::pair{1, &sequential}, std::pair{3, &threeBare}}) {
            QTemporaryDir local;
            const double seconds = pullBare(fixture, phone.serial(), local.path(), files, streams);
            if (seconds < 0)
                return 1;
            times->push_back(seconds);
        }
        std::printf("round %d: queue %.2f s, sequential bare pulls %.2f s, three bare streams %.2f s\n",
                    round + 1, ours.back(), sequential.back(), threeBare.back());
    }
    const double oursMedian = bench::median(ours);
    const double sequentialMedian = bench::median(sequential);
    std::printf("%d files of 10 KB, %d rounds (medians): queue of three at a time %.2f s; %d sequential bare "
                "adb pulls %.2f s; ratio %.2f (target <= 0.5)\n",
                files, rounds, oursMedian, files, sequentialMedian, oursMedian / sequentialMedian);
    std::printf("reference: three bare adb streams %.2f s (ratio %.2f); GUI thread busy %.3f ms per file\n",
                bench::median(threeBare), bench::median(threeBare) / sequentialMedian,
                guiBusyMs / rounds / files);
    return 0;
}
