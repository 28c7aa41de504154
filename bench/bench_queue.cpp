// A queue of 1,000 small files between the phone and the computer, three at a time through the
// window state, against the same files copied one bare adb process after another. Rounds
// alternate between the two. For reference, the files are also copied by three bare adb streams
// side by side: the floor that adb and the simulated phone set for three at a time.
//   build/bench/bench_queue [rounds] [files] [pull|push]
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

using namespace Qt::StringLiterals;

namespace {

// Copies f0 … f(files-1) from the phone's /sdcard/Many into the local `folder`, or from there
// into the phone's `phoneFolder`, with one bare adb process per file, `streams` processes at a
// time; the seconds it took, or a negative number when a copy failed.
double copyBare(const phonesim::AdbFixture& fixture, const QString& serial, bool isPush,
                const QString& folder, const QString& phoneFolder, int files, int streams) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto copyRest = [&] {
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
    const auto start = bench::Clock::now();
    if (streams == 1) {
        copyRest();
    } else {
        std::vector<std::jthread> workers;
        for (int i = 0; i < streams; ++i)
            workers.emplace_back(copyRest);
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
    const bool isPush = argc > 3 && QByteArray(argv[3]) == "push";

    phonesim::AdbFixture fixture;
    QTemporaryDir storage, sources;
    const QString many = isPush ? sources.path() : storage.path() + QStringLiteral("/Many");
    bench::writeFiles(many, QStringLiteral("f"), files, 10 * 1024);
    const bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture)) {
        std::fprintf(stderr, "the simulated phone did not connect\n");
        return 1;
    }
    auto state = AppState::designPreview();
    QCoro::waitFor(state->refreshDevice(false));

    // Each round copies into a new, empty folder, as a first copy of the files would.
    int folders = 0;
    const auto newPhoneFolder = [&]() -> QString {
        const QString name = QStringLiteral("Up%1").arg(++folders);
        QDir(storage.path()).mkpath(name);
        return QStringLiteral("/sdcard/") + name;
    };
    std::vector<double> ours, sequential, threeBare;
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
            app.startRecording();
            QCoro::waitFor(isPush ? state->transferMacToAndroid() : state->transferAndroidToMac());
            const auto deliveries = app.stopRecording();
            ours.push_back(bench::secondsSince(start));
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
                copyBare(fixture, phone.serial(), isPush, isPush ? many : local.path(),
                         isPush ? newPhoneFolder() : QStringLiteral("/sdcard/Many"), files, streams);
            if (seconds < 0)
                return 1;
            times->push_back(seconds);
        }
        std::printf("round %d: queue %.2f s, sequential bare %s %.2f s, three bare streams %.2f s\n",
                    round + 1, ours.back(), isPush ? "pushes" : "pulls", sequential.back(), threeBare.back());
    }
    const double oursMedian = bench::median(ours);
    const double sequentialMedian = bench::median(sequential);
    std::printf("%d files of 10 KB, %d rounds (medians): queue of three at a time %.2f s; %d sequential bare "
                "adb %s %.2f s; ratio %.2f (target <= 0.5)\n",
                files, rounds, oursMedian, files, isPush ? "pushes" : "pulls", sequentialMedian,
                oursMedian / sequentialMedian);
    std::printf("reference: three bare adb streams %.2f s (ratio %.2f); GUI thread busy %.3f ms per file\n",
                bench::median(threeBare), bench::median(threeBare) / sequentialMedian,
                guiBusyMs / rounds / files);
    return 0;
}
