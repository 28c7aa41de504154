#include "Views/FileListModel.h"

#include <QHash>
#include <QSet>

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent) {
    connect(this, &FileListModel::countChanged, this, &FileListModel::selectAllStateChanged);
    connect(this, &FileListModel::selectedCountChanged, this, &FileListModel::selectAllStateChanged);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem& item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case PathRole:
        return item.path;
    case IsDirectoryRole:
        return item.isDirectory;
    case HasSizeRole:
        return item.sizeBytes.has_value();
    case SizeBytesRole:
        return static_cast<double>(item.sizeBytes.value_or(0));
    case SizeLabelRole:
        return item.sizeLabel();
    case ModifiedLabelRole:
        return item.modifiedLabel();
    case IsSelectedRole:
        return m_selected.contains(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> FileListModel::roleNames() const {
    return {{ItemIdRole, "itemId"},
            {NameRole, "name"},
            {PathRole, "path"},
            {IsDirectoryRole, "isDirectory"},
            {HasSizeRole, "hasSize"},
            {SizeBytesRole, "sizeBytes"},
            {SizeLabelRole, "sizeLabel"},
            {ModifiedLabelRole, "modifiedLabel"},
            {IsSelectedRole, "isSelected"}};
}

namespace {

// Whether two entries of one path (and so of one name) show the same. Every listing gives its
// entries fresh ids, so an entry that did not change differs only there.
bool showsTheSame(const FileItem& a, const FileItem& b) {
    return a.isDirectory == b.isDirectory && a.sizeBytes == b.sizeBytes && a.itemCount == b.itemCount &&
           a.modifiedAt == b.modifiedAt;
}

// The paths of items[first, end), or nothing when one occurs twice (then they cannot be matched).
std::optional<QSet<QString>> pathsOf(const QList<FileItem>& items, qsizetype first, qsizetype end) {
    QSet<QString> paths;
    paths.reserve(end - first);
    for (qsizetype row = first; row < end; ++row) {
        const qsizetype before = paths.size();
        paths.insert(items.at(row).path);
        if (paths.size() == before)
            return std::nullopt;
    }
    return paths;
}

} // namespace

void FileListModel::setItems(const QList<FileItem>& items) {
    const qsizetype before = m_items.size();
    if (!updateInPlace(items)) {
        beginResetModel();
        m_items = items;
        endResetModel();
    }
    if (before != m_items.size())
        Q_EMIT countChanged();
    updateSelectedCount();
}

bool FileListModel::updateInPlace(const QList<FileItem>& items) {
    // A reload of the folder shown keeps the rows of the entries that stayed, matched by path;
    // another folder, or entries that moved among each other, make a new list.
    if (m_items.isEmpty() || items.isEmpty())
        return false;
    // After a copy most rows match where they are, from either end: only the rows between are
    // matched through their paths. A reload after every copy stays cheap in a large folder.
    const qsizetype shorter = std::min(m_items.size(), items.size());
    qsizetype head = 0;
    while (head < shorter && m_items.at(head).path == items.at(head).path)
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           m_items.at(m_items.size() - 1 - tail).path == items.at(items.size() - 1 - tail).path)
        ++tail;
    const qsizetype currentEnd = m_items.size() - tail;
    const qsizetype incomingEnd = items.size() - tail;
    const auto current = pathsOf(m_items, head, currentEnd);
    const auto incoming = pathsOf(items, head, incomingEnd);
    if (!current || !incoming)
        return false;
    qsizetype lastKept = -1;
    qsizetype kept = head + tail;
    for (qsizetype row = head; row < currentEnd; ++row) {
        if (incoming->contains(m_items.at(row).path))
            ++kept;
    }
    if (kept == 0)
        return false;
    // The kept rows between must come in the same order as before.
    QHash<QString, qsizetype> currentRows;
    for (qsizetype row = head; row < currentEnd; ++row) {
        if (incoming->contains(m_items.at(row).path))
            currentRows.insert(m_items.at(row).path, row);
    }
    for (qsizetype row = head; row < incomingEnd; ++row) {
        const auto found = currentRows.constFind(items.at(row).path);
        if (found == currentRows.cend())
            continue;
        if (*found < lastKept)
            return false;
        lastKept = *found;
    }

    // Entries that went, from the back so the rows above keep their numbers; neighbours together.
    for (qsizetype last = currentEnd - 1; last >= head;) {
        if (incoming->contains(m_items.at(last).path)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > head && !incoming->contains(m_items.at(first - 1).path))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        m_items.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Now the rows are the kept entries in the new order: insert the new ones, update the rest.
    qsizetype firstNewId = -1;
    qsizetype lastNewId = -1;
    for (qsizetype row = 0; row < items.size();) {
        const bool isNew = row >= head && row < incomingEnd && !current->contains(items.at(row).path);
        if (!isNew) {
            const FileItem& item = items.at(row);
            FileItem& shown = m_items[row];
            if (shown.id != item.id) {
                firstNewId = firstNewId < 0 ? row : firstNewId;
                lastNewId = row;
            }
            if (showsTheSame(shown, item)) {
                shown.id = item.id; // the texts it holds are equal already
            } else {
                shown = item;
                const QModelIndex changed = index(static_cast<int>(row));
                Q_EMIT dataChanged(changed, changed);
            }
            ++row;
            continue;
        }
        qsizetype end = row + 1;
        while (end < incomingEnd && !current->contains(items.at(end).path))
            ++end;
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(end - 1));
        m_items.insert(row, end - row, FileItem());
        std::copy(items.cbegin() + row, items.cbegin() + end, m_items.begin() + row);
        endInsertRows();
        row = end;
    }
    // The new ids reach the views in one notice; whether a row reads as selected follows its id.
    if (firstNewId >= 0)
        Q_EMIT dataChanged(index(static_cast<int>(firstNewId)), index(static_cast<int>(lastNewId)),
                           {ItemIdRole, IsSelectedRole});
    return true;
}

void FileListModel::setSelectedIDs(const QSet<QUuid>& selected) {
    const QSet<QUuid> before = std::exchange(m_selected, selected);
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        const QUuid& id = m_items.at(row).id;
        if (before.contains(id) == m_selected.contains(id))
            continue;
        const QModelIndex changed = index(static_cast<int>(row));
        Q_EMIT dataChanged(changed, changed, {IsSelectedRole});
    }
    updateSelectedCount();
}

void FileListModel::updateSelectedCount() {
    int selected = 0;
    for (const FileItem& item : std::as_const(m_items))
        selected += m_selected.contains(item.id) ? 1 : 0;
    if (selected == m_selectedCount)
        return;
    m_selectedCount = selected;
    Q_EMIT selectedCountChanged();
}

std::optional<FileItem> FileListModel::itemWithId(const QString& id) const {
    const QUuid uuid(id);
    for (const FileItem& item : m_items) {
        if (item.id == uuid)
            return item;
    }
    return std::nullopt;
}
