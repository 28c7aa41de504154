// Runs one child process to its end: the blocking core of every adb query.
#include "ADB/ADBClient.h"

#include <QProcess>
#include <QRandomGenerator>

#include <atomic>

namespace {

std::atomic<std::chrono::milliseconds::rep> queryTimeoutMs{60'000};

const auto answerCutMessage = QStringLiteral(
    "The phone stopped answering before it had sent everything. Check its connection and try again.");

// Printed on a line of its own once the command has ended. Made afresh for every command, so that
// no name the phone holds can stand in for it.
QString freshEndMarker() {
    quint64 nonce[2];
    QRandomGenerator::global()->fillRange(nonce);
    return QStringLiteral("PELLORA-END-%1%2")
        .arg(nonce[0], 16, 16, QLatin1Char('0'))
        .arg(nonce[1], 16, 16, QLatin1Char('0'));
}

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

    const QString output = decodePhoneText(process.readAllStandardOutput());
    // A child killed by a signal has failed even when no exit code was set.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return output;
    const QString error =
        trimWhitespaceAndNewlines(displayText(decodePhoneText(process.readAllStandardError())));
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

QString ADBClient::runShell(const QString& serial, const QStringList& command) {
    // A phone that drops off mid-answer leaves adb with status 0 and nothing on standard error:
    // only the marker tells a whole answer from a cut one. The command's own status is kept.
    const QString marker = freshEndMarker();
    QStringList arguments{QStringLiteral("-s"), serial, QStringLiteral("shell")};
    arguments += command;
    arguments.append(QStringLiteral("; s=$?; echo ") + marker + QStringLiteral("; exit $s"));
    QString output = runADB(arguments);
    const QString ending = marker + u'\n';
    if (!output.endsWith(ending))
        throw ADBError::executionFailed(answerCutMessage);
    output.chop(ending.size());
    return output;
}

bool ADBClient::isCutAnswer(const ADBError& error) {
    return error == ADBError::executionFailed(answerCutMessage);
}
