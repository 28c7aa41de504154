// A queue of 1,000 small files between the phone and the computer, three at a time through the
// window state, against the same files copied one bare adb process after another. Rounds
// alternate between the two. For reference, the files are also copied by three bare adb streams
// side by side: the floor that adb and the simulated phone set for three at a time. Every copy's
// turn ends only when the receiving pane has been listed again; the share of the turn spent
// after the copy itself, on that listing and the claim that follows, is reported too.
//   build/bench/bench_queue [rounds] [files] [pull|push]
#include "State/AppState.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::MeteredApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1'000;
    const bool isPush = argc > 3 && QByteArray(argv[3]) == "push";

    phonesim::AdbFixture fixture;
    QTemporaryDir storage, sources;
    const QString many = isPush ? sources.path() : storage.path() + QStringLiteral("/Many");
    bench::writeFiles(many, QStringLiteral("f"), files, 10 * 1024);
    const bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture))
        return 1;
    auto state = AppState::designPreview();
    QCoro::waitFor(state->refreshDevice(false));

    // Each round copies into a new, empty folder, as a first copy of the files would.
    int folders = 0;
    const auto newPhoneFolder = [&]() -> QString {
        const QString name = QStringLiteral("Up%1").arg(++folders);
        QDir(storage.path()).mkpath(name);
        return QStringLiteral("/sdcard/") + name;
    };
    std::vector<double> ours, sequential, threeBare, reloadShare;
    double guiBusyMs = 0; // over all rounds
    for (int round = 0; round < rounds; ++round) {
        {
            QTemporaryDir local;
            const QString phoneFolder = newPhoneFolder();
            QCoro::waitFor(state->browseMac(isPush ? many : local.path()));
            QCoro::waitFor(state->browseAndroid(isPush ? phoneFolder : QStringLiteral("/sdcard/Many")));
            state->clearQueue();
            state->selectAllVisible(isPush ? BrowserSide::mac : BrowserSide::android);
            const auto start = bench::Clock::now();
            bench::QueueTimeline timeline(*state);
            app.startRecording();
            QCoro::waitFor(isPush ? state->transferMacToAndroid() : state->transferAndroidToMac());
            const auto deliveries = app.stopRecording();
            ours.push_back(bench::secondsSince(start));
            timeline.finish();
            reloadShare.push_back(timeline.reloadSeconds() / timeline.turnSeconds());
            for (const auto& delivery : deliveries)
                guiBusyMs += bench::milliseconds(delivery.length);
            const QString receiving = isPush ? storage.path() + phoneFolder.mid(7) : local.path();
            const auto copied = QDir(receiving).entryList(QDir::Files).size();
            const bool allCompleted =
                std::all_of(state->queue().cbegin(), state->queue().cend(), [](const QueueItem& item) {
                    return item.status.kind == QueueItemStatus::Case::completed;
                });
            const auto listed = isPush ? state->androidItems().size() : state->macItems().size();
            if (copied != files || state->queue().size() != files || !allCompleted || listed != files) {
                std::fprintf(stderr, "the queue copied %lld of %d files%s\n", qlonglong(copied), files,
                             state->queue().isEmpty()
                                 ? ""
                                 : qPrintable(u": "_s + state->queue().first().progressLabel()));
                return 1;
            }
        }
        for (auto [streams, times] : {std::pair{1, &sequential}, std::pair{3, &threeBare}}) {
            QTemporaryDir local;
            const double seconds =
                bench::copyBare(fixture, phone.serial(), isPush, isPush ? many : local.path(),
                         isPush ? newPhoneFolder() : QStringLiteral("/sdcard/Many"), files, streams);
            if (seconds < 0)
                return 1;
            times->push_back(seconds);
        }
        std::printf("round %d: queue %.2f s, sequential bare %s %.2f s, three bare streams %.2f s; %.0f%% of a "
                    "copy's turn waits for the reload\n",
                    round + 1, ours.back(), isPush ? "pushes" : "pulls", sequential.back(), threeBare.back(),
                    100 * reloadShare.back());
    }
    const double oursMedian = bench::median(ours);
    const double sequentialMedian = bench::median(sequential);
    std::printf("%d files of 10 KB, %d rounds (medians): queue of three at a time %.2f s; %d sequential bare "
                "adb %s %.2f s; ratio %.2f (target <= 0.5)\n",
                files, rounds, oursMedian, files, isPush ? "pushes" : "pulls", sequentialMedian,
                oursMedian / sequentialMedian);
    std::printf("a copy's turn, from its claim to the next claim it makes room for: %.0f%% after the copy, "
                "waiting for the reload (median)\n",
                100 * bench::median(reloadShare));
    std::printf("reference: three bare adb streams %.2f s (ratio %.2f); GUI thread busy %.3f ms per file\n",
                bench::median(threeBare), bench::median(threeBare) / sequentialMedian,
                guiBusyMs / rounds / files);
    return 0;
}
