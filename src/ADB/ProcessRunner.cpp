// Runs one child process to its end: the blocking core of every adb query.
#include "ADB/ADBClient.h"

#include <QProcess>

#include <atomic>

namespace {
std::atomic<std::chrono::milliseconds::rep> queryTimeoutMs{60'000};
} // namespace

std::chrono::milliseconds ADBClient::queryTimeout() {
    return std::chrono::milliseconds(queryTimeoutMs.load());
}

void ADBClient::setQueryTimeout(std::chrono::milliseconds timeout) {
    queryTimeoutMs.store(timeout.count());
}

QString ADBClient::runProcess(const QString& executable, const QStringList& arguments,
                              const QProcessEnvironment& environment,
                              std::optional<std::chrono::milliseconds> timeout) {
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        throw ADBError::executionFailed(process.errorString());

    // QProcess drains both pipes into its own buffers while it waits, so neither can fill up.
    const int waitMs = timeout ? static_cast<int>(timeout->count()) : -1;
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(-1);
        const double seconds = timeout ? static_cast<double>(timeout->count()) / 1000.0 : 0;
        throw ADBError::executionFailed(
            QStringLiteral("adb did not respond within %1 seconds.").arg(seconds));
    }

    const QString output = decodeUtf8(process.readAllStandardOutput());
    // A child killed by a signal has failed even when no exit code was set.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return output;
    const QString error = trimWhitespaceAndNewlines(decodeUtf8(process.readAllStandardError()));
    if (!error.isEmpty())
        throw ADBError::executionFailed(error);
    throw ADBError::executionFailed(
        exitStatusMessage(process.exitStatus() == QProcess::CrashExit, process.exitCode()));
}

QString ADBClient::exitStatusMessage(bool killedBySignal, int status) {
    if (killedBySignal)
        return QStringLiteral("adb was stopped by signal ") + QString::number(status);
    return QStringLiteral("adb exited with ") + QString::number(status);
}

QString ADBClient::runADB(const QStringList& arguments) {
    const auto adb = resolveADBPath();
    if (!adb)
        throw ADBError::adbNotFound();
    return runProcess(*adb, arguments, augmentedEnvironment(), queryTimeout());
}
