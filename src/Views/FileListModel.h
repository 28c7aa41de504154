#pragma once

#include "Core/Models.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// One pane's items for the views. A new listing of the folder shown keeps the rows of the entries
// that stayed (matched by path: every listing has fresh ids), so that only what was added,
// removed or changed is touched; another folder resets the model. A changed selection touches
// only the rows that differ.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A pane's items come from the window's state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // How many of the rows are selected (ids selected but not shown do not count).
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    // The select-all control's state over the rows, a ViewState.SelectAll value.
    Q_PROPERTY(int selectAllState READ selectAllState NOTIFY selectAllStateChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        NameRole,
        PathRole,
        IsDirectoryRole,
        HasSizeRole,
        SizeBytesRole,
        SizeLabelRole,
        ModifiedLabelRole,
        IsSelectedRole,
    };
    Q_ENUM(Role)

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_items.size()); }
    int selectedCount() const { return m_selectedCount; }
    int selectAllState() const { return static_cast<int>(selectAllStateOf(count(), m_selectedCount)); }
    const QList<FileItem>& items() const { return m_items; }
    void setItems(const QList<FileItem>& items);
    void setSelectedIDs(const QSet<QUuid>& selected);

    // The item with this id (as its QML text), if the model holds it.
    std::optional<FileItem> itemWithId(const QString& id) const;

Q_SIGNALS:
    void countChanged();
    void selectedCountChanged();
    void selectAllStateChanged();

private:
    QList<FileItem> m_items;
    // False when the new items cannot be matched to the rows by path; nothing is changed then.
    bool updateInPlace(const QList<FileItem>& items);
    void updateSelectedCount();

    QSet<QUuid> m_selected;
    int m_selectedCount = 0;
};
