// adb push and pull, watched while they run for progress from two sources: the percentages adb
// prints and the growing size of a local destination.
#include "ADB/ADBClient.h"
#include "ADB/CopyOutput.h"
#include "ADB/PtyProcess.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto pollInterval = std::chrono::milliseconds(120);
constexpr double admissionStep = 0.001;
constexpr double fractionCap = 0.99;
// adb writes one progress update per 64 KiB copied: thousands a second. Pausing between reads of
// the terminal lets updates gather, one wakeup per pause instead of one per update. The pause is
// sized from the recent rate so that about 4 KiB gather, well below what a terminal holds (20 KiB
// on Linux), so adb never waits for us.
constexpr auto longestGatherPause = std::chrono::milliseconds(10);
constexpr double gatherBytes = 4 * 1024;
// adb cuts its progress lines to the terminal's width; no phone path is this long.
constexpr unsigned short terminalColumns = 8192;

// The one admission rule for both sources of one copy: only rising fractions, never above the cap.
class ProgressGate {
public:
    explicit ProgressGate(const ADBClient::ProgressCallback& onProgress)
        : m_onProgress(onProgress) {}

    void report(double fraction, qint64 transferredBytes, qint64 totalBytes) {
        if (!(fraction >= 0)) // negative or not a number
            fraction = 0;
        fraction = std::min(fraction, fractionCap);
        {
            std::lock_guard lock(m_mutex);
            if (!(m_lastFraction + admissionStep < fraction))
                return;
            m_lastFraction = fraction;
        }
        // Outside the lock: the callback may take its time or report elsewhere.
        if (m_onProgress)
            m_onProgress(fraction, transferredBytes, totalBytes);
    }

private:
    const ADBClient::ProgressCallback& m_onProgress;
    std::mutex m_mutex;
    double m_lastFraction = 0;
};

// One output stream of the child, read as it arrives.
struct Stream {
    int fd = -1;
    bool isOpen = true;
    ADBClient::Utf8Stream text;
    ADBClient::ProgressScanner percentages;
};

enum class ReadResult { data, ended, nothingNow };

ReadResult readSome(Stream& stream, QByteArray& buffer) {
    ssize_t count;
    do {
        count = ::read(stream.fd, buffer.data(), static_cast<size_t>(buffer.size()));
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        buffer.resize(count);
        return ReadResult::data;
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return ReadResult::nothingNow;
    // End of file, or EIO from a terminal whose other side has closed.
    stream.isOpen = false;
    return ReadResult::ended;
}

class CopyWatch {
public:
    CopyWatch(PtyProcess& child, qint64 expectedBytes, const std::optional<QString>& localPath,
              const ADBClient::ProgressCallback& onProgress)
        : m_child(child)
        , m_expectedBytes(expectedBytes)
        , m_localPath(expectedBytes > 0 ? localPath : std::nullopt)
        , m_gate(onProgress) {
        m_terminal.fd = child.terminalFd();
        m_error.fd = child.errorFd();
    }

    // Returns when the child has ended; the streams are then read to their end.
    PtyProcess::Exit run() {
        auto nextSizePoll = Clock::now();
        auto terminalPausedUntil = Clock::now();
        auto lastTerminalRead = Clock::now();
        for (;;) {
            const auto now = Clock::now();
            const bool readsTerminal = m_terminal.isOpen && now >= terminalPausedUntil;
            pollfd fds[3] = {{m_child.exitFd(), POLLIN, 0},
                             {readsTerminal ? m_terminal.fd : -1, POLLIN, 0},
                             {m_error.isOpen ? m_error.fd : -1, POLLIN, 0}};
            std::optional<Clock::time_point> wakeAt;
            if (m_localPath)
                wakeAt = nextSizePoll;
            if (m_terminal.isOpen && !readsTerminal)
                wakeAt = std::min(wakeAt.value_or(terminalPausedUntil), terminalPausedUntil);
            int timeout = -1;
            if (wakeAt) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now);
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
            }
            if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
                throw std::system_error(errno, std::generic_category());
            if (fds[1].revents) {
                const auto readAt = Clock::now();
                if (const qsizetype count = readLive(m_terminal, true); count > 0) {
                    const std::chrono::duration<double> sincePrevious = readAt - lastTerminalRead;
                    const std::chrono::duration<double> pause = sincePrevious * (gatherBytes / double(count));
                    terminalPausedUntil =
                        readAt + std::chrono::duration_cast<Clock::duration>(
                                     std::min<std::chrono::duration<double>>(pause, longestGatherPause));
                    lastTerminalRead = readAt;
                }
            }
            if (fds[2].revents)
                readLive(m_error, false);
            if (fds[0].revents)
                break;
            if (m_localPath && Clock::now() >= nextSizePoll) {
                pollSize();
                nextSizePoll = Clock::now() + pollInterval;
            }
        }
        const PtyProcess::Exit exit = m_child.reap();
        // What is left after the end only makes up the error message; it reports no progress.
        drain(m_terminal, true);
        drain(m_error, false);
        return exit;
    }

    QString failureMessage(const PtyProcess::Exit& exit) const {
        const QString errorText = ADBClient::trimWhitespaceAndNewlines(
            ADBClient::withoutServerStartNotices(ADBClient::decodeUtf8(m_errorBytes)));
        if (!errorText.isEmpty())
            return errorText;
        // adb writes its copy errors to standard output.
        if (const QStringList lines = m_terminalErrors.lines(); !lines.isEmpty())
            return lines.join(QLatin1Char('\n'));
        return ADBClient::exitStatusMessage(exit.signaled, exit.value);
    }

private:
    // Reads what the stream holds now; the number of bytes read.
    qsizetype readLive(Stream& stream, bool isTerminal) {
        qsizetype count = 0;
        while (readSome(stream, m_buffer) == ReadResult::data) {
            count += m_buffer.size();
            const QString text = take(stream, isTerminal);
            const auto percent = stream.percentages.append(text);
            if (percent && stream.text.isValidSoFar())
                reportPercent(*percent);
        }
        return count;
    }

    void drain(Stream& stream, bool isTerminal) {
        // Non-blocking: a process that adb started and that still holds the stream is not waited for.
        while (stream.isOpen && readSome(stream, m_buffer) == ReadResult::data)
            take(stream, isTerminal);
    }

    QString take(Stream& stream, bool isTerminal) {
        QString text = stream.text.append(m_buffer);
        if (isTerminal)
            m_terminalErrors.append(text);
        else
            m_errorBytes.append(m_buffer);
        m_buffer.resize(bufferSize);
        return text;
    }

    void reportPercent(double percent) {
        const double fraction = percent / 100;
        const qint64 bytes =
            m_expectedBytes >= 1 ? std::llround(fraction * static_cast<double>(m_expectedBytes)) : 0;
        m_gate.report(fraction, bytes, m_expectedBytes);
    }

    void pollSize() {
        const qint64 size = ADBClient::allocatedByteCount(*m_localPath);
        if (size >= 1)
            m_gate.report(static_cast<double>(size) / static_cast<double>(m_expectedBytes), size,
                          m_expectedBytes);
    }

    static constexpr qsizetype bufferSize = 64 * 1024;

    PtyProcess& m_child;
    const qint64 m_expectedBytes;
    const std::optional<QString> m_localPath;
    ProgressGate m_gate;
    Stream m_terminal;
    Stream m_error;
    ADBClient::TerminalErrorLines m_terminalErrors;
    QByteArray m_errorBytes;
    QByteArray m_buffer = QByteArray(bufferSize, Qt::Uninitialized);
};

} // namespace

void ADBClient::runTransfer(const QStringList& arguments, qint64 expectedBytes,
                            const std::optional<QString>& localPathForSizePolling,
                            const ProgressCallback& onProgress) {
    const auto adb = resolveADBPath();
    if (!adb)
        throw ADBError::adbNotFound();
    QProcessEnvironment environment = augmentedEnvironment();
    // adb prints progress only to a terminal whose type is known and not "dumb".
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));

    try {
        PtyProcess child(*adb, arguments, environment, terminalColumns);
        CopyWatch watch(child, expectedBytes, localPathForSizePolling, onProgress);
        const PtyProcess::Exit exit = watch.run();
        if (!exit.succeeded())
            throw ADBError::executionFailed(watch.failureMessage(exit));
    } catch (const std::system_error& error) {
        throw ADBError::executionFailed(QString::fromLocal8Bit(error.code().message()));
    }
}

QString ADBClient::adbDestination(const QString& destinationPath, bool isDirectory) {
    if (!isDirectory)
        return destinationPath;
    QString path = destinationPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : path.first(slash + 1);
}

qint64 ADBClient::allocatedByteCount(const QString& localPath) {
    const QFileInfo info(localPath);
    if (!info.exists())
        return 0;
    if (!info.isDir())
        return info.size();
    // Without QDir::Hidden the walk skips hidden files and does not enter hidden folders.
    qint64 total = 0;
    QDirIterator entries(localPath, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        total += entries.fileInfo().size();
    }
    return total;
}
