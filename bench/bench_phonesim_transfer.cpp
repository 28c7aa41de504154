// Push and pull of one 512 MiB file through the real adb client and server to the simulated
// phone on loopback, unthrottled: the simulator must not be what limits later copy figures.
//   build/bench/bench_phonesim_transfer
#include "phonesim/AdbFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

// Measures how fast whole adb processes move one large file to the simulated phone and back,
// start-up of the client included. The main function builds the shared setup once, both benchmarks
// copy through it by way of runCopy, and it is torn down before the application object goes. The
// pull depends on the file that the push stored, so running it alone would find nothing to copy.
constexpr qint64 fileBytes = 512LL * 1024 * 1024;

// Member order matters: the device reference comes from the fixture and both paths from the
// temporary folder, so those owners must be declared first.
struct Setup {
    phonesim::AdbFixture adb;
    phonesim::Device& device = adb.addDevice();
    QTemporaryDir local;
    QString source = local.filePath(QStringLiteral("big.bin"));
    QString back = local.filePath(QStringLiteral("back.bin"));

    Setup() {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(source));
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < fileBytes; written += chunk.size()) {
            // Fresh random data in each chunk does not compress, so compression cannot shorten the
            // transfer. The count is in 4-byte words: 262,144 of them fill 1 MiB.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            file.write(chunk);
        }
        // Closing flushes what is still buffered; adb reads the file from another process and
        // would otherwise see it cut short.
        file.close();
        if (!adb.connect(device))
            qFatal("the simulated phone did not come online");
    }
};

// Empty until main fills it, because a plain global would be constructed before the application
// object exists.
std::optional<Setup> setup;

void runCopy(benchmark::State& state, const QStringList& arguments) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const phonesim::AdbResult result = setup->adb.adb(arguments);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (result.exitCode != 0)
            state.SkipWithError(qPrintable(result.out + result.err));
        // With manual timing this value alone counts, so the rate covers the adb run and not the
        // handling of its result.
        state.SetIterationTime(elapsed.count());
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}

void BM_Push(benchmark::State& state) {
    runCopy(state, {QStringLiteral("-s"), setup->device.serial(), QStringLiteral("push"), setup->source,
                    QStringLiteral("/sdcard/big.bin")});
}

void BM_Pull(benchmark::State& state) {
    runCopy(state, {QStringLiteral("-s"), setup->device.serial(), QStringLiteral("pull"),
                    QStringLiteral("/sdcard/big.bin"), setup->back});
}

} // namespace

// Pull reads what the push left on the phone, so push runs first.
BENCHMARK(BM_Push)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pull)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setup.emplace();
    benchmark::RunSpecifiedBenchmarks();
    // Left to static destruction, the fixture would outlive the application object, which is local
    // to main.
    setup.reset();
    benchmark::Shutdown();
    return 0;
}
