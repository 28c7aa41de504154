/*
 * Queues the selected items of one pane as copies into the other and runs up to three at a time.
 * Enqueuing puts a batch into m_queue and awaits the processing loop, which returns at once if
 * another call is already running it; the running loop finds the new items when it next refills.
 * Each child copy raises a shared count and wakes the loop, which then frees a slot and claims the
 * next waiting item.
 */
#include "ADB/ADBClient.h"
#include "Mac/MacFileClient.h"
#include "Models/AppState.h"

namespace {

constexpr int maxConcurrentCopies = 3;

// The phone folder is normalized, so only the root "/" ends in a slash.
QString joinPhonePath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

QCoro::Task<> AppState::transferAndroidToMac() {
    return enqueueTransfers(BrowserSide::android);
}

QCoro::Task<> AppState::transferMacToAndroid() {
    return enqueueTransfers(BrowserSide::mac);
}

QCoro::Task<> AppState::enqueueTransfers(BrowserSide source) {
    if (!m_device.isConnected) {
        setDeviceStatusMessage(QStringLiteral("Connect an Android device to transfer."));
        co_return;
    }
    const bool fromPhone = source == BrowserSide::android;
    const QSet<QUuid>& selectedSet = selectedIDs(source);
    QList<FileItem> selected;
    // The batch follows the order of the listing, and a selected id that is not in that listing is
    // skipped.
    for (const FileItem& item : fromPhone ? displayedAndroidItems() : m_macItems)
        if (selectedSet.contains(item.id))
            selected.append(item);
    if (selected.isEmpty())
        co_return;

    setTransferSpeedLabel(QStringLiteral("\u2014"));
    setRemainingLabel(QStringLiteral("\u2014"));
    const QString destinationFolder = fromPhone ? m_macPath : ADBClient::normalizePath(m_androidCurrentPath);
    const TransferDirection direction =
        fromPhone ? TransferDirection::androidToMac : TransferDirection::macToAndroid;
    QList<QueueItem> batch;
    for (const FileItem& item : selected)
        batch.append({QUuid::createUuid(), item.name, item.isDirectory, item.path,
                      fromPhone ? MacFileClient::appendPathComponent(destinationFolder, item.name)
                                : joinPhonePath(destinationFolder, item.name),
                      direction, QueueItemStatus::waiting(), item.sizeBytes.value_or(0)});
    // New batches go in front because claiming starts at the back: with A, B waiting, adding C, D
    // gives C, D, A, B, claimed as B, A, D, C.
    editQueue([&](QList<QueueItem>& queue) { queue = batch + queue; });
    if (fromPhone)
        setAndroidSelectedIDs({});
    else
        setMacSelectedIDs({});
    co_await processTransferQueue();
}

QCoro::Task<> AppState::processTransferQueue() {
    if (m_transferTaskRunning)
        co_return;
    m_transferTaskRunning = true;
    QPointer<AppState> self(this);

    int running = 0;
    auto fill = [this, &running] {
        while (running < maxConcurrentCopies) {
            const auto id = claimNextWaitingTransfer();
            if (!id)
                return;
            ++running;
            // Not awaited, so the copies overlap. The slot is counted first because a child can
            // end before this call returns.
            runTransferChild(*id);
        }
    };

    fill();
    while (running > 0) {
        // A child may end before we wait (an item removed after its claim ends at once), so the
        // count of ended children, not the wakeup, is what the loop consumes.
        while (m_finishedTransferChildren == 0) {
            // False when the state is being destroyed: end here, touching nothing of it.
            if (!co_await m_transferChildEnded.wait() || !self)
                co_return;
        }
        // One ended child is consumed per pass: if two end before the loop resumes, the count is 2
        // and the second pass skips the wait.
        --m_finishedTransferChildren;
        --running;
        fill();
    }

    m_transferTaskRunning = false;
    const bool anythingLeft = std::any_of(m_queue.cbegin(), m_queue.cend(), [](const QueueItem& item) {
        return item.status.kind == QueueItemStatus::Case::waiting || item.status.isTransferring();
    });
    if (!anythingLeft) {
        setTransferSpeedLabel(QStringLiteral("\u2014"));
        setRemainingLabel(QStringLiteral("\u2014"));
    }
    Q_EMIT transferTaskEnded();
}

QCoro::Task<> AppState::runTransferChild(QUuid id) {
    QPointer<AppState> self(this);
    co_await runSingleTransfer(id);
    if (!self)
        co_return;
    // Raised before the notify, so that the woken loop finds a count above zero.
    ++m_finishedTransferChildren;
    m_transferChildEnded.notify();
}

std::optional<QUuid> AppState::claimNextWaitingTransfer() {
    for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
        if (m_queue[i].status.kind != QueueItemStatus::Case::waiting)
            continue;
        const QUuid id = m_queue[i].id;
        // Marking the item here, before its copy starts, keeps the next claim in the same fill
        // from taking it again. A negative size becomes a total of 0.
        editQueue([i](QList<QueueItem>& queue) {
            queue[i].status = QueueItemStatus::transferring(0, 0, std::max<qint64>(queue[i].totalBytes, 0));
        });
        return id;
    }
    return std::nullopt;
}

void AppState::removeQueueItem(const QUuid& id) {
    // Removes the item whatever its status, even while it is transferring; an unknown id removes
    // nothing.
    editQueue([&](QList<QueueItem>& queue) {
        queue.removeIf([&](const QueueItem& item) { return item.id == id; });
    });
}

void AppState::clearQueue() {
    // Waiting items go as well as ended ones; only those being transferred stay.
    editQueue([](QList<QueueItem>& queue) {
        queue.removeIf([](const QueueItem& item) { return !item.status.isTransferring(); });
    });
}

int AppState::activeTransferCount() const {
    return static_cast<int>(std::count_if(m_queue.cbegin(), m_queue.cend(), [](const QueueItem& item) {
        return item.status.isTransferring();
    }));
}

int AppState::waitingCount() const {
    return static_cast<int>(std::count_if(m_queue.cbegin(), m_queue.cend(), [](const QueueItem& item) {
        return item.status.kind == QueueItemStatus::Case::waiting;
    }));
}
