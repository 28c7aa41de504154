#pragma once

#include "Core/Models.h"

#include <QHash>
#include <QUuid>

#include <optional>
#include <set>

// Where each entry of the transfer queue is and which entries wait, kept beside the queue so that
// a status change, a lookup by id and a claim cost the same however long the queue has grown.
// Entries are numbered from the queue's end: new batches go in at the front, so an entry keeps its
// number until something is removed.
class QueueIndex {
public:
    // After any edit other than the two below.
    void rebuild(const QList<QueueItem>& queue);
    // After `count` entries went in at the front of `queue`.
    void prepended(const QList<QueueItem>& queue, qsizetype count);
    // When the status of the entry at `row` changes.
    void statusChanged(qsizetype row, qsizetype queueSize, const QueueItemStatus& before,
                       const QueueItemStatus& after);

    // The row of the first entry with this id.
    std::optional<qsizetype> row(const QUuid& id, qsizetype queueSize) const;
    // The first row, from the queue's end towards its front, of a waiting entry that `accept`s.
    template <typename Predicate>
    std::optional<qsizetype> findWaitingFromEnd(qsizetype queueSize, Predicate accept) const {
        for (const qsizetype fromEnd : m_waitingFromEnd)
            if (accept(queueSize - 1 - fromEnd))
                return queueSize - 1 - fromEnd;
        return std::nullopt;
    }
    int waitingCount() const { return static_cast<int>(m_waitingFromEnd.size()); }
    int transferringCount() const { return m_transferring; }

private:
    void add(const QueueItem& item, qsizetype fromEnd);

    QHash<QUuid, qsizetype> m_fromEnd;
    std::set<qsizetype> m_waitingFromEnd;
    int m_transferring = 0;
};
