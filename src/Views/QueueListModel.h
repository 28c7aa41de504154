#pragma once

#include "Core/Models.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The transfer queue for the views. Rows keep their identity by the entry's id: a new batch is
// inserted, a removed entry removed and a status change touches its own row only.
class QueueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The queue comes from the window's state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        NameRole,
        IsDirectoryRole,
        SourcePathRole,
        DestinationPathRole,
        StatusKindRole,
        FractionRole,
        ProgressLabelRole,
        PercentLabelRole,
    };
    Q_ENUM(Role)

    // QueueItemStatus::Case for QML.
    enum StatusKind { Transferring = 0, Paused = 1, Failed = 2, Waiting = 3, Completed = 4 };
    Q_ENUM(StatusKind)

    explicit QueueListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<QueueItem>& items() const { return m_items; }
    void setItems(const QList<QueueItem>& items);
    // Replaces the entry at `row` when it is the same entry; false when it is not.
    bool setItemAt(qsizetype row, const QueueItem& item);

Q_SIGNALS:
    void countChanged();

private:
    QList<QueueItem> m_items;
};
