/*
 * Presents the transfer queue to QML and turns each new state of it into row changes, so that
 * delegates of untouched entries survive. setItemAt() handles a change in one known row;
 * setItems() compares a whole list by id, removing rows, checking the order of those left and then
 * inserting and updating in one walk. If the order differs, the model is reset instead.
 */
#include "Views/QueueListModel.h"

#include "Core/TextRules.h"

#include <QHash>

// QML reads the status case through these spellings, converted by value.
static_assert(QueueListModel::Transferring == static_cast<int>(QueueItemStatus::Case::transferring));
// A case renumbered on one side only stops the build here, instead of showing a wrong status in
// QML.
static_assert(QueueListModel::Paused == static_cast<int>(QueueItemStatus::Case::paused));
static_assert(QueueListModel::Failed == static_cast<int>(QueueItemStatus::Case::failed));
static_assert(QueueListModel::Waiting == static_cast<int>(QueueItemStatus::Case::waiting));
static_assert(QueueListModel::Completed == static_cast<int>(QueueItemStatus::Case::completed));

QueueListModel::QueueListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// A flat list: a valid parent is itself a row, and rows have no children.
int QueueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const QueueItem& item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        // QUuid reads this brace-less form back, so QML can return the text to name the entry.
        return item.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case IsDirectoryRole:
        return item.isDirectory;
    // A phone name that is not text keeps its bytes in the paths; the row shows what the pane shows.
    case SourcePathRole:
        return ADBClient::displayText(item.sourcePath);
    case DestinationPathRole:
        return ADBClient::displayText(item.destinationPath);
    case StatusKindRole:
        return static_cast<int>(item.status.kind);
    case FractionRole:
        return item.status.fraction;
    case ProgressLabelRole:
        return item.progressLabel();
    case PercentLabelRole:
        return item.percentLabel();
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const {
    return {{ItemIdRole, "itemId"},
            {NameRole, "name"},
            {IsDirectoryRole, "isDirectory"},
            {SourcePathRole, "sourcePath"},
            {DestinationPathRole, "destinationPath"},
            {StatusKindRole, "statusKind"},
            {FractionRole, "fraction"},
            {ProgressLabelRole, "progressLabel"},
            {PercentLabelRole, "percentLabel"}};
}

// A row outside the list or with another id means that the caller's row number is out of date;
// nothing is changed and the caller can fall back to setItems(). An entry equal to the stored one
// counts as success but sends no signal.
bool QueueListModel::setItemAt(qsizetype row, const QueueItem& item) {
    if (row < 0 || row >= m_items.size() || m_items.at(row).id != item.id)
        return false;
    if (m_items.at(row) == item)
        return true;
    m_items[row] = item;
    const QModelIndex changed = index(static_cast<int>(row));
    Q_EMIT dataChanged(changed, changed);
    return true;
}

// Ids have to be unique within a list, because rows and entries are matched by id alone.
void QueueListModel::setItems(const QList<QueueItem>& items) {
    // Compared with the final size, so that countChanged is sent at most once and only after the
    // rows are in place.
    const qsizetype before = m_items.size();
    QSet<QUuid> incoming;
    for (const QueueItem& item : items)
        incoming.insert(item.id);

    // Removed entries first, from the back so the rows above keep their numbers.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (incoming.contains(m_items.at(row).id))
            continue;
        beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
        m_items.removeAt(row);
        endRemoveRows();
    }

    // The queue's edits keep the order of the entries that stay; anything else is a new queue.
    QHash<QUuid, qsizetype> kept;
    // The rows left here all occur in the new list; this maps their ids to their present
    // positions.
    for (qsizetype row = 0; row < m_items.size(); ++row)
        kept.insert(m_items.at(row).id, row);
    qsizetype lastKept = -1;
    for (const QueueItem& item : items) {
        const auto found = kept.constFind(item.id);
        if (found == kept.cend())
            continue;
        // With rows A, B, C and a new order A, C, B, entry C sets lastKept to 2, then B is found
        // at row 1 and the model is reset.
        if (*found < lastKept) {
            beginResetModel();
            m_items = items;
            endResetModel();
            if (before != m_items.size())
                Q_EMIT countChanged();
            return;
        }
        lastKept = *found;
    }

    // Kept entries now have the same order in both lists, so a mismatch at a row means a new
    // entry. With rows A, C and the new list A, B, C, B is inserted at row 1 and C is then met at
    // row 2.
    for (qsizetype row = 0; row < items.size(); ++row) {
        const QueueItem& item = items.at(row);
        if (row < m_items.size() && m_items.at(row).id == item.id) {
            if (!(m_items.at(row) == item)) {
                m_items[row] = item;
                const QModelIndex changed = index(static_cast<int>(row));
                Q_EMIT dataChanged(changed, changed);
            }
            continue;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
        m_items.insert(row, item);
        endInsertRows();
    }
    if (before != m_items.size())
        Q_EMIT countChanged();
}
