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

void FileListModel::setItems(const QList<FileItem>& items) {
    const bool sameIds = items.size() == m_items.size() &&
                         std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                                    [](const FileItem& a, const FileItem& b) { return a.id == b.id; });
    if (!sameIds) {
        const qsizetype before = m_items.size();
        beginResetModel();
        m_items = items;
        endResetModel();
        if (before != m_items.size())
            Q_EMIT countChanged();
        updateSelectedCount();
        return;
    }
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row) == m_items.at(row))
            continue;
        m_items[row] = items.at(row);
        const QModelIndex changed = index(static_cast<int>(row));
        Q_EMIT dataChanged(changed, changed);
    }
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
