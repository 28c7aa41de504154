#include "Views/FileListModel.h"

FileListModel::FileListModel(QObject* parent)
    : QAbstractListModel(parent) {}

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

// Every listing gives its entries fresh ids, so an entry that did not change differs only there.
bool sameEntry(const FileItem& a, const FileItem& b) {
    return a.path == b.path && a.name == b.name && a.isDirectory == b.isDirectory &&
           a.sizeBytes == b.sizeBytes && a.itemCount == b.itemCount && a.modifiedAt == b.modifiedAt;
}

// Each path's row, or nothing when a path occurs twice (then rows cannot be matched by path).
std::optional<QHash<QString, qsizetype>> rowsByPath(const QList<FileItem>& items) {
    QHash<QString, qsizetype> rows;
    rows.reserve(items.size());
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (rows.contains(items.at(row).path))
            return std::nullopt;
        rows.insert(items.at(row).path, row);
    }
    return rows;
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
    const auto incoming = rowsByPath(items);
    const auto current = rowsByPath(m_items);
    if (!incoming || !current)
        return false;
    qsizetype lastKept = -1;
    qsizetype kept = 0;
    for (const FileItem& item : items) {
        const auto found = current->constFind(item.path);
        if (found == current->cend())
            continue;
        if (*found < lastKept)
            return false;
        lastKept = *found;
        ++kept;
    }
    if (kept == 0)
        return false;

    // Entries that went, from the back so the rows above keep their numbers; neighbours together.
    for (qsizetype last = m_items.size() - 1; last >= 0;) {
        if (incoming->contains(m_items.at(last).path)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !incoming->contains(m_items.at(first - 1).path))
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
        if (row < m_items.size() && m_items.at(row).path == items.at(row).path) {
            const FileItem& item = items.at(row);
            const bool fieldsChanged = !sameEntry(m_items.at(row), item);
            if (m_items.at(row).id != item.id) {
                firstNewId = firstNewId < 0 ? row : firstNewId;
                lastNewId = row;
            }
            m_items[row] = item;
            if (fieldsChanged) {
                const QModelIndex changed = index(static_cast<int>(row));
                Q_EMIT dataChanged(changed, changed);
            }
            ++row;
            continue;
        }
        qsizetype end = row;
        while (end < items.size() && !current->contains(items.at(end).path))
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
