// The real window against the simulated phone: `files` files of 10 KB in one phone folder, all
// selected and queued into an empty local folder with one press of →, against as many sequential
// bare `adb pull`s of the same files; rounds alternate between the two, each round in a window of
// its own. Per round: the time until the last copy's reload, the app's peak memory (VmHWM, started
// afresh before the window opens) and its growth from just before the press, the CPU time of the
// GUI thread and of the scene graph's render thread, and the share of each copy's turn that waits
// for the local pane's reload. The window is drawn by the default scene-graph backend on an X
// server: Xvfb, started here unless DISPLAY names one. A round that has not ended within the time
// limit is reported as far as it got and ends the run.
//   build/bench/bench_window [files] [rounds] [time limit in s]
#include "State/AppState.h"
#include "Views/FileListModel.h"
#include "Views/IconProvider.h"
#include "Views/ViewState.h"
#include "Views/WindowGroup.h"
#include "phonesim/AdbFixture.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Pellora_ViewsPlugin)

namespace {

using namespace std::chrono_literals;

// An X server of our own on a free display, for as long as the run lasts.
class XServer {
public:
    bool start() {
        m_process.setProgram(QStringLiteral("Xvfb"));
        // -displayfd 1: the server picks a free display and prints its number once it is ready.
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1920x1200x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForReadyRead(20'000))
            return false;
        qputenv("DISPLAY", ":" + m_process.readLine().trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    ~XServer() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5'000);
    }

private:
    QProcess m_process;
};

struct Round {
    double seconds = 0;
    int completed = 0;
    bool finished = false;
    qint64 peakKiB = 0;
    qint64 growthKiB = 0;
    double guiCpu = 0;
    double renderCpu = 0;
    double rasterizerCpu = 0;
    int frames = 0;
    double frameWaitSeconds = 0; // the GUI thread's, from the end of its animations to the sync's start
    double syncSeconds = 0;
    double reloadShare = 0;
};

// One window, one press of →; nullopt when the window could not be set up.
std::optional<Round> queueThroughTheWindow(QQmlEngine& engine, int files, std::chrono::seconds limit) {
    QTemporaryDir local;
    bench::resetPeakMemory();
    WindowGroup windows(engine, nullptr);
    QQuickWindow* window = windows.openWindow();
    if (!window)
        return std::nullopt;
    auto* view = window->findChild<QObject*>(QStringLiteral("contentView"))->property("viewState").value<ViewState*>();
    AppState* state = view->appState();
    // The start-up sequence finds the phone; then both panes go where the copies start and end.
    if (!bench::runEventLoopUntil([&] { return state->device().isConnected && !state->isLoadingMac(); }, 30s)) {
        std::fprintf(stderr, "the window did not find the phone\n");
        return std::nullopt;
    }
    QCoro::waitFor(state->browseMac(local.path()));
    QCoro::waitFor(state->browseAndroid(QStringLiteral("/sdcard/Many")));
    if (!bench::runEventLoopUntil([&] { return view->androidItems()->count() == files; }, 30s)) {
        std::fprintf(stderr, "the phone pane shows %d of %d files\n", view->androidItems()->count(), files);
        return std::nullopt;
    }
    view->selectAllVisible(ViewState::Android);
    auto* button = window->findChild<QQuickItem*>(QStringLiteral("transferToMacButtonControl"));
    if (!button || !button->isEnabled()) {
        std::fprintf(stderr, "no → button to press\n");
        return std::nullopt;
    }
    // Let the window draw what it shows now, so that the figures are the queue's alone.
    bench::runEventLoopFor(500ms);

    Round round;
    const qint64 residentBefore = bench::memoryKiB("VmRSS");
    const double guiBefore = bench::threadCpuSeconds();
    const double renderBefore = bench::threadsCpuSeconds("QSGRenderThread");
    const double rasterizerBefore = bench::threadsCpuSeconds("llvmpipe-", true);
    // A frame stops the GUI thread from the end of its animations (then it polishes and hands the
    // scene over) until the render thread has taken the scene over, which it does between frames.
    std::atomic<int> frames = 0;
    std::atomic<qint64> frameStart = 0, frameWaitNs = 0, syncStart = 0, syncNs = 0;
    const auto nowNs = [] { return qint64(std::chrono::nanoseconds(bench::Clock::now().time_since_epoch()).count()); };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] { frameStart = nowNs(); },
                     Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            syncStart = nowNs();
            if (const qint64 started = frameStart.exchange(0))
                frameWaitNs += syncStart - started;
        },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&] { syncNs += nowNs() - syncStart; },
                     Qt::DirectConnection);
    bench::QueueTimeline timeline(*state);
    const auto start = bench::Clock::now();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    const auto completed = [&] {
        return int(std::count_if(state->queue().cbegin(), state->queue().cend(), [](const QueueItem& item) {
            return item.status.kind == QueueItemStatus::Case::completed;
        }));
    };
    round.finished = bench::runEventLoopUntil(
        [&] { return state->queue().size() == files && !state->transferTaskRunning(); }, limit);
    round.seconds = bench::secondsSince(start);
    timeline.finish();
    round.completed = completed();
    round.guiCpu = bench::threadCpuSeconds() - guiBefore;
    round.renderCpu = bench::threadsCpuSeconds("QSGRenderThread") - renderBefore;
    round.rasterizerCpu = bench::threadsCpuSeconds("llvmpipe-", true) - rasterizerBefore;
    round.frames = frames;
    round.frameWaitSeconds = frameWaitNs / 1e9;
    round.syncSeconds = syncNs / 1e9;
    round.peakKiB = bench::memoryKiB("VmHWM");
    round.growthKiB = round.peakKiB - residentBefore;
    round.reloadShare = timeline.turnSeconds() > 0 ? timeline.reloadSeconds() / timeline.turnSeconds() : 0;
    if (round.finished && (round.completed != files || QDir(local.path()).entryList(QDir::Files).size() != files)) {
        std::fprintf(stderr, "the queue completed %d of %d copies\n", round.completed, files);
        return std::nullopt;
    }
    return round;
}

void report(const char* what, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("  %-34s min %8.2f  median %8.2f  max %8.2f %s\n", what, values.front(), bench::median(values),
                values.back(), unit);
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::chrono::seconds limit(argc > 3 ? std::atoi(argv[3]) : 600);

    XServer xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !xvfb.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    phonesim::AdbFixture fixture;
    QTemporaryDir storage;
    bench::writeFiles(storage.path() + QStringLiteral("/Many"), QStringLiteral("f"), files, 10 * 1024);
    const bench::PhoneProcess phone(storage.path());
    if (!phone.connect(fixture))
        return 1;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    IconProvider::install(engine);

    std::vector<double> seconds, sequential, ratio, peak, growth, gui, render, rasterizer, fps, frameWait, sync,
        reloadShare;
    for (int i = 0; i < rounds; ++i) {
        const auto round = queueThroughTheWindow(engine, files, limit);
        if (!round)
            return 1;
        if (!round->finished) {
            std::printf("round %d: after %.0f s %d of %d copies done; stopped (peak memory %.0f MB, GUI thread "
                        "%.1f s CPU, render thread %.1f s CPU)\n",
                        i + 1, round->seconds, round->completed, files, round->peakKiB / 1024.0, round->guiCpu,
                        round->renderCpu);
            return 2;
        }
        QTemporaryDir bare;
        const double bareSeconds =
            bench::copyBare(fixture, phone.serial(), false, bare.path(), QStringLiteral("/sdcard/Many"), files, 1);
        if (bareSeconds < 0)
            return 1;
        seconds.push_back(round->seconds);
        sequential.push_back(bareSeconds);
        ratio.push_back(round->seconds / bareSeconds);
        peak.push_back(round->peakKiB / 1024.0);
        growth.push_back(round->growthKiB / 1024.0 / (files / 1000.0));
        gui.push_back(round->guiCpu);
        render.push_back(round->renderCpu);
        rasterizer.push_back(round->rasterizerCpu);
        fps.push_back(round->frames / round->seconds);
        frameWait.push_back(round->frameWaitSeconds);
        sync.push_back(round->syncSeconds);
        reloadShare.push_back(100 * round->reloadShare);
        std::printf("round %d: window %.2f s, sequential bare pulls %.2f s (ratio %.2f); peak %.0f MB, +%.1f MB per "
                    "1,000 entries; CPU: GUI thread %.2f s, render thread %.2f s, GL rasterizer threads %.2f s; "
                    "%.0f frames a second, the GUI thread held %.2f s by polish and the wait for the render "
                    "thread and %.2f s by the sync; %.0f%% of a copy's turn waits for the reload\n",
                    i + 1, round->seconds, bareSeconds, ratio.back(), peak.back(), growth.back(), gui.back(),
                    render.back(), rasterizer.back(), fps.back(), frameWait.back(), sync.back(),
                    reloadShare.back());
        std::fflush(stdout);
    }
    std::printf("%d files of 10 KB through the window, %d rounds:\n", files, rounds);
    report("window, press to last reload", seconds, "s");
    report("sequential bare adb pulls", sequential, "s");
    report("ratio", ratio, "");
    report("peak memory (VmHWM)", peak, "MB");
    report("growth per 1,000 queue entries", growth, "MB");
    report("GUI thread CPU", gui, "s");
    report("render thread CPU", render, "s");
    report("GL rasterizer threads CPU (llvmpipe)", rasterizer, "s");
    report("frames a second", fps, "");
    report("GUI held by polish, render thread", frameWait, "s");
    report("GUI held by the sync", sync, "s");
    report("copy's turn waiting for the reload", reloadShare, "%");
    return 0;
}
