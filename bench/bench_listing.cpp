// Parsing and sorting a large `ls -la` output, as a phone's camera or download folder gives it, and
// listing a local folder of as many files as a queue copies into it.
//   build/bench/bench_listing
#include "ADB/ADBClient.h"
#include "Mac/MacFileClient.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

// A toybox-style listing of `count` entries: about one in ten a folder, a few links, names with
// blanks and mixed case, dates spread over six years so that few lines share a minute.
QString makeListing(int count) {
    std::mt19937 random(20240105);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::array<const char*, 8> words{"Holiday", "report", "Screenshot",  "IMG",
                                           "My Song", "notes",  "Backup copy", "VID"};
    const std::array<const char*, 7> extensions{".jpg", ".mp4", ".pdf", ".txt", ".mp3", ".png", ".zip"};

    QString out;
    out.reserve(count * 80);
    out += QStringLiteral("total %1\n").arg(count * 8);
    out += QStringLiteral("drwxrwx--x 4 root everybody 3488 2024-01-05 13:45 .\n");
    out += QStringLiteral("drwxrwx--x 9 root everybody 3488 2024-01-05 13:45 ..\n");
    for (int i = 0; i < count; ++i) {
        const QString date = QStringLiteral("%1-%2-%3 %4:%5")
                                 .arg(2019 + pick(6))
                                 .arg(1 + pick(12), 2, 10, QLatin1Char('0'))
                                 .arg(1 + pick(28), 2, 10, QLatin1Char('0'))
                                 .arg(pick(24), 2, 10, QLatin1Char('0'))
                                 .arg(pick(60), 2, 10, QLatin1Char('0'));
        QString name = QLatin1String(words[static_cast<size_t>(pick(8))]) + QLatin1Char(pick(2) ? '_' : ' ') +
                       QString::number(random() % 100000000);
        const int kind = pick(100);
        if (kind < 10) {
            out += QStringLiteral("drwxrwx--x 2 u0_a123 everybody 3488 ") + date + QLatin1Char(' ') + name;
        } else if (kind < 12) {
            out += QStringLiteral("lrwxrwxrwx 1 root root 21 ") + date + QLatin1Char(' ') + name +
                   QStringLiteral(" -> /storage/emulated/0/") + name;
        } else {
            name += QLatin1String(extensions[static_cast<size_t>(pick(7))]);
            if (pick(20) == 0)
                name = QLatin1Char('.') + name; // hidden
            out += QStringLiteral("-rw-rw---- 1 u0_a123 everybody ") + QString::number(random() % 50000000) +
                   QLatin1Char(' ') + date + QLatin1Char(' ') + name;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void parseLSLA(benchmark::State& state) {
    const QString listing = makeListing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QList<FileItem> items = ADBClient::parseLSLA(listing, QStringLiteral("/sdcard/DCIM/Camera"));
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void listLocalFolder(benchmark::State& state) {
    QTemporaryDir folder;
    for (int i = 0; i < state.range(0); ++i) {
        QFile file(folder.filePath(QStringLiteral("IMG_%1.jpg").arg(20240000 + i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(10 * 1024, 'x')) != 10 * 1024) {
            state.SkipWithError("cannot write the folder");
            return;
        }
    }
    for (auto _ : state) {
        QList<FileItem> items = MacFileClient::listDirectory(folder.path());
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(parseLSLA)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(listLocalFolder)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The collation of a real user's locale (the C locale would skip ICU and flatter the figures).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
