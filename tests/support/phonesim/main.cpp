// pellora-phonesim: one simulated phone for the demo, served until SIGINT, SIGTERM, SIGHUP or SIGQUIT.
#include "Device.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>

// Makes one phonesim::Device from the command line options, prints its serial as a single line on
// standard output and then sleeps in sigwait until a stop signal arrives. The signals are blocked
// before QCoreApplication and the device exist, so the wait at the end is where they are taken. No
// event loop is run here: app is there for the parser, and the main thread stays in sigwait. An
// exception thrown while the device is made goes to standard error and gives exit code 1.
int main(int argc, char** argv) {
    // Blocked before any thread starts, so that every thread leaves them to sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stop, s);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // As a phone's adb daemon: a write to a child that stopped reading fails, and nothing more.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated Android phone on adb's TCP transport."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Loopback port (0: any)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption storage(QStringLiteral("storage"), QStringLiteral("Folder shown as /sdcard."),
                                     QStringLiteral("folder"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model name."),
                                   QStringLiteral("name"), QStringLiteral("Pixel 7"));
    const QCommandLineOption size(QStringLiteral("storage-bytes"), QStringLiteral("Storage size df reports."),
                                  QStringLiteral("bytes"), QStringLiteral("128000000000"));
    const QCommandLineOption plain(QStringLiteral("plain-storage"),
                                   QStringLiteral("Serve the folder as it is, where FUSE is not available: "
                                                  "case-sensitive, and it takes links."));
    parser.addOptions({port, storage, model, size, plain});
    // Ends the process itself after --help or an unknown option, so no device is made then.
    parser.process(app);

    try {
        phonesim::DeviceOptions options;
        options.port = quint16(parser.value(port).toUInt());
        options.storageFolder = parser.value(storage);
        options.model = parser.value(model);
        options.storageBytes = parser.value(size).toLongLong();
        if (parser.isSet(plain))
            options.storage = phonesim::StorageKind::plainFolder;
        phonesim::Device device(options);
        std::printf("%s\n", qPrintable(device.serial()));
        // Standard output is fully buffered when it is a pipe: without the flush a reader would
        // not get the serial while the phone runs.
        std::fflush(stdout);
        int signal = 0;
        // The device lives in the try block, so it is destroyed as soon as this wait is over,
        // before main returns 0.
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellora-phonesim: %s\n", e.what());
        return 1;
    }
    return 0;
}
