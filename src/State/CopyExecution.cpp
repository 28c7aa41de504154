/*
 * Runs one queued copy between phone and Mac and turns its byte counts into a queue status, a
 * speed and a time left. runSingleTransfer does the copying in the background, while progress
 * reports are posted to the GUI thread and end in applyProgressReport. Each update looks its row
 * up by id again, because the queue may change while the copy runs.
 */
#include "ADB/ADBClient.h"
#include "Core/BackgroundWork.h"
#include "Core/ByteCount.h"
#include "State/AppState.h"
#include "State/ErrorText.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Casting a NaN or a value outside the qint64 range is undefined behaviour, so those cases are
// settled before the cast.
qint64 clampToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // As a double the maximum rounds up to 2^63, one more than fits, so the comparison has to
    // include equality.
    if (value >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value <= static_cast<double>(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

QString speedLabel(double bytesPerSecond) {
    return formatByteCount(clampToInt64(std::trunc(bytesPerSecond))) + QStringLiteral("/s");
}

// At least 1 ms, so callers can divide by it even within the same millisecond or after the clock
// was set back.
double secondsSince(qint64 startMs) {
    return std::max(static_cast<double>(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0, 0.001);
}

} // namespace

// Rounds to whole seconds and stops at zero: 3725.4 gives 01:02:05. Hours do not wrap into days,
// so 100 hours take three digits.
QString AppState::formatDuration(double seconds) {
    const qint64 total = std::max<qint64>(clampToInt64(std::round(seconds)), 0);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    const qint64 rest = total % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

void AppState::updateQueueStatus(const QUuid& id, const QueueItemStatus& status) {
    if (const auto row = queueRow(id))
        setQueueStatusAt(*row, status);
    else
        Q_EMIT queueChanged(); // an in-place edit that changed nothing still notifies
}

QCoro::Task<> AppState::runSingleTransfer(QUuid id) {
    const auto row = queueRow(id);
    if (!row)
        co_return;
    // A copy, not a reference: the background work uses it while the queue may be edited.
    const QueueItem item = m_queue.at(*row);
    const qint64 expectedBytes = std::max<qint64>(item.totalBytes, 0);
    const qint64 listedTotal = item.totalBytes;
    const QString serial = m_device.id;
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    QPointer<AppState> self(this);

    // Reports arrive on bridge threads; each becomes one GUI-thread task that re-checks the state.
    const ADBClient::ProgressCallback onProgress =
        [self, id, expectedBytes, startMs](double fraction, qint64 transferred, qint64 total) {
            // The application is the receiver because this state may be destroyed while the copy
            // runs; the pointer is tested only once the task is on the GUI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, id, expectedBytes, startMs, fraction, transferred, total] {
                    if (self)
                        self->applyProgressReport(id, fraction, transferred, total, expectedBytes, startMs);
                },
                Qt::QueuedConnection);
        };

    auto copy = inBackground([item, serial, expectedBytes, onProgress] {
        if (item.direction == TransferDirection::androidToMac)
            ADBClient::pull(serial, item.sourcePath, item.destinationPath, expectedBytes, onProgress,
                            item.isDirectory ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file);
        else
            ADBClient::push(serial, item.sourcePath, item.destinationPath, expectedBytes, onProgress,
                            item.destinationMayExist);
    });
    const auto copied = co_await copy;
    if (!self)
        co_return;

    if (copied.error) {
        updateQueueStatus(id, QueueItemStatus::failed(errorDescription(copied.error)));
        co_return;
    }
    // The average over the whole copy, skipped when the listed size gives nothing to divide.
    if (listedTotal >= 1)
        setTransferSpeedLabel(speedLabel(static_cast<double>(expectedBytes) / secondsSince(startMs)));
    setRemainingLabel(QStringLiteral("00:00:00"));
    updateQueueStatus(id, QueueItemStatus::completed());

    // Only the pane that received the copy is listed again.
    if (item.direction == TransferDirection::androidToMac)
        co_await browseMac(m_macPath);
    else
        co_await browseAndroid(m_androidCurrentPath);
}

void AppState::applyProgressReport(const QUuid& id, double fraction, qint64 transferredBytes,
                                   qint64 totalBytes, qint64 expectedBytes, qint64 startMs) {
    // The larger total wins, so a report with total 0 still counts against the expected size.
    const qint64 effectiveTotal = std::max(totalBytes, expectedBytes);
    // A report may arrive after the copy has ended, and must not turn a finished or failed entry
    // back to transferring.
    if (const auto row = queueRow(id); row && m_queue.at(*row).status.isTransferring())
        setQueueStatusAt(*row, QueueItemStatus::transferring(fraction, transferredBytes, effectiveTotal));
    if (transferredBytes < 1)
        return;
    const double speed = static_cast<double>(transferredBytes) / secondsSince(startMs);
    setTransferSpeedLabel(speedLabel(speed));
    // For example, 30 MB of 120 MB after 10 s is 3 MB/s, so the remaining 90 MB show as 00:00:30.
    if (transferredBytes < effectiveTotal && speed > 0)
        setRemainingLabel(formatDuration(static_cast<double>(effectiveTotal - transferredBytes) / speed));
}
