/*
 * Keeps the position of each id, the positions of waiting entries and the number of transferring
 * ones in step with the queue. In a queue of 5, row 1 has number 3; after two entries go in at the
 * front it is row 3 of 7, still number 3.
 */
#include "State/QueueIndex.h"

void QueueIndex::rebuild(const QList<QueueItem>& queue) {
    m_fromEnd.clear();
    m_waitingFromEnd.clear();
    m_transferring = 0;
    prepended(queue, queue.size());
}

void QueueIndex::prepended(const QList<QueueItem>& queue, qsizetype count) {
    // From the back, so that of two entries with one id the one nearer the front is found.
    for (qsizetype row = count - 1; row >= 0; --row)
        add(queue.at(row), queue.size() - 1 - row);
}

void QueueIndex::add(const QueueItem& item, qsizetype fromEnd) {
    m_fromEnd.insert(item.id, fromEnd);
    if (item.status.kind == QueueItemStatus::Case::waiting)
        m_waitingFromEnd.insert(fromEnd);
    else if (item.status.isTransferring())
        ++m_transferring;
}

// The old status must be the one the index last recorded, or the set and the count drift from the
// queue. Going from transferring to transferring leaves the count unchanged.
void QueueIndex::statusChanged(qsizetype row, qsizetype queueSize, const QueueItemStatus& before,
                               const QueueItemStatus& after) {
    const qsizetype fromEnd = queueSize - 1 - row;
    if (before.kind == QueueItemStatus::Case::waiting)
        m_waitingFromEnd.erase(fromEnd);
    else if (before.isTransferring())
        --m_transferring;
    if (after.kind == QueueItemStatus::Case::waiting)
        m_waitingFromEnd.insert(fromEnd);
    else if (after.isTransferring())
        ++m_transferring;
}

std::optional<qsizetype> QueueIndex::row(const QUuid& id, qsizetype queueSize) const {
    const auto found = m_fromEnd.constFind(id);
    if (found == m_fromEnd.cend())
        return std::nullopt;
    return queueSize - 1 - *found;
}
