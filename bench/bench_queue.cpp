// A queue of 1,000 small files from the phone, three at a time through the window state, against
// the same files pulled one bare adb process after another. Rounds alternate between the two. For
// reference, the files are also pulled by three bare adb streams side by side: the floor that adb
// and the simulated phone set for three at a time. Every copy's turn ends only when the local pane
// has been listed again; the share of the turn that waits for that listing is reported too.
//   build/bench/bench_queue [rounds] [files]
#include "Models/AppState.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>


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

    std::vector<double> ours, sequential, threeBare, reloadShare;
    double guiBusyMs = 0; // over all rounds
    for (int round = 0; round < rounds; ++round) {
        {
            QTemporaryDir local;
            QCoro::waitFor(state->browseMac(local.path()));
            QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Many")));
            state->clearQueue();
            state->selectAllVisible(BrowserSide::android);
            const auto start = bench::Clock::now();
            const bench::QueueTimeline timeline(*state);
            app.startRecording();
            QCoro::waitFor(state->transferAndroidToMac());
            const auto deliveries = app.stopRecording();
            ours.push_back(bench::secondsSince(start));
            if (timeline.reloads() != files) {
                std::fprintf(stderr, "%d reloads seen for %d copies\n", timeline.reloads(), files);
                return 1;
            }
            reloadShare.push_back(timeline.reloadSeconds() / timeline.turnSeconds());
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
            const double seconds = bench::pullBare(fixture, phone.serial(), QStringLiteral("/sdcard/Many"),
                                                   QStringLiteral("f"), local.path(), files, streams);
            if (seconds < 0)
                return 1;
            times->push_back(seconds);
        }
        std::printf("round %d: queue %.2f s, sequential bare pulls %.2f s, three bare streams %.2f s; "
                    "%.0f%% of each copy's turn waits for the reload\n",
                    round + 1, ours.back(), sequential.back(), threeBare.back(), 100 * reloadShare.back());
    }
    const double oursMedian = bench::median(ours);
    const double sequentialMedian = bench::median(sequential);
    std::printf("%d files of 10 KB, %d rounds (medians): queue of three at a time %.2f s; %d sequential bare "
                "adb pulls %.2f s; ratio %.2f\n",
                files, rounds, oursMedian, files, sequentialMedian, oursMedian / sequentialMedian);
    std::printf("a copy's turn, from its claim to the end of the reload it waits for: %.0f%% reload "
                "(median)\n",
                100 * bench::median(reloadShare));
    std::printf("reference: three bare adb streams %.2f s (ratio %.2f); GUI thread busy %.3f ms per file\n",
                bench::median(threeBare), bench::median(threeBare) / sequentialMedian,
                guiBusyMs / rounds / files);
    return 0;
}
