#include "ADB/ADBClient.h"
#include "Mac/MacFileClient.h"
#include "State/AppState.h"

namespace {

constexpr int maxConcurrentCopies = 3;

// The phone's shared storage ignores case: Photo.JPG and photo.jpg are one file there.
QString phoneNameKey(const QString& name) {
    return name.toCaseFolded();
}

// Two entries with one key write one file.
QString destinationKey(const QueueItem& item) {
    if (item.direction == TransferDirection::macToAndroid)
        return QStringLiteral("phone:") + phoneNameKey(item.destinationPath);
    return QStringLiteral("local:") +
           (item.destinationIgnoresCase ? item.destinationPath.toCaseFolded() : item.destinationPath);
}

// A name that arrived in bytes that are not text, on either side, cannot be named back to the
// system that holds it, and its shown name may equal a real one: it fails at once and takes no
// destination.
std::optional<QString> undecodableNameRefusal(const QString& paths) {
    if (!ADBClient::hasUndecodableBytes(paths))
        return std::nullopt;
    return ADBClient::undecodableNameMessage(paths);
}

} // namespace

std::optional<QHash<QString, FileItem>> AppState::receivingPhoneListing(const QString& folder) const {
    // A listing still loading or failed, or of another folder, cannot tell what is there.
    if (m_isLoadingAndroid || m_androidBrowseError)
        return std::nullopt;
    if (!m_androidItems.isEmpty() &&
        m_androidItems.first().path != PhonePath::join(folder, m_androidItems.first().name))
        return std::nullopt;
    QHash<QString, FileItem> byName;
    for (const FileItem& item : m_androidItems)
        byName.insert(phoneNameKey(item.name), item);
    return byName;
}

QList<const AppState*>& AppState::liveStates() {
    static QList<const AppState*> states;
    return states;
}

QSet<QString> AppState::queuedDestinations() const {
    QSet<QString> keys;
    for (const AppState* state : liveStates()) {
        keys += state->m_destinationsBeingWritten;
        state->m_queueIndex.findWaitingFromEnd(state->m_queue.size(), [&](qsizetype row) {
            keys.insert(destinationKey(state->m_queue.at(row)));
            return false; // visits every waiting entry
        });
    }
    return keys;
}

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
    const auto phoneListing = fromPhone ? std::nullopt : receivingPhoneListing(destinationFolder);
    const bool localIgnoresCase = fromPhone && MacFileClient::ignoresCase(destinationFolder);
    // A copy queued earlier to the same place will have written it by the time this one runs,
    // though the listing cannot show it yet.
    const QSet<QString> queued = phoneListing ? queuedDestinations() : QSet<QString>();
    // Destinations taken by earlier items of this batch, with the name of the item that took it.
    QHash<QString, QString> taken;
    QList<QueueItem> batch;
    for (const FileItem& item : selected) {
        QueueItem entry{QUuid::createUuid(),
                        item.name,
                        item.isDirectory,
                        item.path,
                        fromPhone ? MacFileClient::appendPathComponent(destinationFolder, item.name)
                                  : PhonePath::join(destinationFolder, item.name),
                        direction,
                        QueueItemStatus::waiting(),
                        item.sizeBytes.value_or(0)};
        entry.destinationIgnoresCase = localIgnoresCase;
        const QString key = destinationKey(entry);
        const FileItem* existing = nullptr;
        if (phoneListing) {
            const auto found = phoneListing->constFind(phoneNameKey(item.name));
            existing = found == phoneListing->cend() ? nullptr : &*found;
            entry.destinationMayExist = existing != nullptr || queued.contains(key);
        }
        if (!ADBClient::isPlainName(item.name))
            entry.status =
                QueueItemStatus::failed(QStringLiteral("The name \u201c%1\u201d would place the copy "
                                                       "outside %2.")
                                            .arg(item.name, destinationFolder));
        else if (const auto refusal = undecodableNameRefusal(item.path + QLatin1Char('/') + entry.destinationPath))
            entry.status = QueueItemStatus::failed(*refusal);
        else if (const auto keeper = taken.constFind(key); keeper != taken.cend())
            entry.status =
                QueueItemStatus::failed(QStringLiteral("Another selected item is also named ") + *keeper);
        else if (existing && existing->isDirectory != item.isDirectory)
            entry.status = QueueItemStatus::failed(ADBClient::kindClashMessage(
                entry.destinationPath,
                item.isDirectory ? ADBClient::ItemKind::folder : ADBClient::ItemKind::file));
        else
            taken.insert(key, item.name);
        batch.append(entry);
    }
    prependToQueue(batch);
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
        --m_finishedTransferChildren;
        --running;
        fill();
    }

    m_transferTaskRunning = false;
    if (waitingCount() == 0 && activeTransferCount() == 0) {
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
    releaseDestination(id);
    ++m_finishedTransferChildren;
    m_transferChildEnded.notify();
}

std::optional<QUuid> AppState::claimNextWaitingTransfer() {
    // An entry whose destination a running copy still writes waits for that copy to end.
    const auto row = m_queueIndex.findWaitingFromEnd(m_queue.size(), [this](qsizetype candidate) {
        return !m_destinationsBeingWritten.contains(destinationKey(m_queue.at(candidate)));
    });
    if (!row)
        return std::nullopt;
    const QueueItem& item = m_queue.at(*row);
    const QString key = destinationKey(item);
    m_destinationsBeingWritten.insert(key);
    m_claimedDestinations.insert(item.id, key);
    const QUuid id = item.id;
    setQueueStatusAt(*row, QueueItemStatus::transferring(0, 0, std::max<qint64>(item.totalBytes, 0)));
    return id;
}

void AppState::releaseDestination(const QUuid& id) {
    if (const auto claimed = m_claimedDestinations.constFind(id); claimed != m_claimedDestinations.cend()) {
        m_destinationsBeingWritten.remove(*claimed);
        m_claimedDestinations.erase(claimed);
    }
}

void AppState::removeQueueItem(const QUuid& id) {
    editQueue([&](QList<QueueItem>& queue) {
        queue.removeIf([&](const QueueItem& item) { return item.id == id; });
    });
}

void AppState::clearQueue() {
    editQueue([](QList<QueueItem>& queue) {
        queue.removeIf([](const QueueItem& item) { return !item.status.isTransferring(); });
    });
}

int AppState::activeTransferCount() const {
    return m_queueIndex.transferringCount();
}

int AppState::waitingCount() const {
    return m_queueIndex.waitingCount();
}
