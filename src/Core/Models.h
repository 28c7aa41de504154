#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The plain value types every subsystem passes around, and the labels computed from them.
// All of it is pure and callable from any thread.

struct FileItem {
    QUuid id;
    QString name;
    QString path;
    bool isDirectory = false;
    std::optional<qint64> sizeBytes;
    std::optional<qint64> itemCount;
    std::optional<QDateTime> modifiedAt;

    QString sizeLabel() const;
    QString modifiedLabel() const;

    bool operator==(const FileItem&) const = default;
};
size_t qHash(const FileItem& item, size_t seed = 0);

struct AndroidDevice {
    QString id;
    QString name;
    bool isConnected = false;
    qint64 usedBytes = 0;
    qint64 totalBytes = 0;

    // The value used whenever no phone is ready.
    static AndroidDevice disconnectedPlaceholder();

    bool operator==(const AndroidDevice&) const = default;
};

struct StorageShortcut {
    QUuid id;
    QString title;
    QString path;
    QString systemImage;

    bool operator==(const StorageShortcut&) const = default;
};
size_t qHash(const StorageShortcut& shortcut, size_t seed = 0);

enum class TransferDirection { androidToMac, macToAndroid };
enum class BrowserSide { android, mac };
enum class PaneSelectAllState { none = 0, partial = 1, all = 2 };
// The one rule of the select-all control: no items or none selected gives none, every item
// selected gives all, otherwise partial.
PaneSelectAllState selectAllStateOf(qsizetype itemCount, qsizetype selectedCount);

enum class PaneViewMode { list, grid };
QString rawValue(PaneViewMode mode);
template <typename T> std::optional<T> fromRawValue(const QString& raw);
template <> std::optional<PaneViewMode> fromRawValue<PaneViewMode>(const QString& raw);
QList<PaneViewMode> allPaneViewModes();

enum class AndroidSearchScope { thisFolder, everywhere };
QString rawValue(AndroidSearchScope scope);
template <> std::optional<AndroidSearchScope> fromRawValue<AndroidSearchScope>(const QString& raw);
QList<AndroidSearchScope> allAndroidSearchScopes();

// A tagged union; only the payload of the current case takes part in equality.
struct QueueItemStatus {
    enum class Case { transferring = 0, paused = 1, failed = 2, waiting = 3, completed = 4 };

    Case kind = Case::waiting;
    double fraction = 0;
    qint64 transferredBytes = 0;
    qint64 totalBytes = 0;
    QString message;

    static QueueItemStatus transferring(double fraction, qint64 transferredBytes, qint64 totalBytes);
    static QueueItemStatus paused(double fraction, qint64 transferredBytes, qint64 totalBytes);
    static QueueItemStatus failed(const QString& message);
    static QueueItemStatus waiting() { return {}; }
    static QueueItemStatus completed();

    bool isTransferring() const { return kind == Case::transferring; }
    // transferring and paused are drawn alike.
    bool showsProgress() const { return kind == Case::transferring || kind == Case::paused; }

    bool operator==(const QueueItemStatus& other) const;
};

struct QueueItem {
    QUuid id;
    QString name;
    bool isDirectory = false;
    QString sourcePath;
    QString destinationPath;
    TransferDirection direction = TransferDirection::androidToMac;
    QueueItemStatus status;
    qint64 totalBytes = 0;
    // For a copy to the phone: whether the receiving folder's listing, when the item was queued,
    // held that name or could not tell. Only such a copy is written under a hidden name first.
    bool destinationMayExist = true;
    // For a copy to this computer: whether the receiving folder, when the item was queued, took
    // names that differ only in case for one. The phone's storage always does.
    bool destinationIgnoresCase = false;

    QString progressLabel() const;
    QString percentLabel() const;

    bool operator==(const QueueItem&) const = default;
};

// Counts user-perceived characters: an emoji or a letter with its accent is one.
qsizetype userCharacterCount(const QString& text);

namespace MockData {
// The nine storage shortcuts, built once per process.
const QList<StorageShortcut>& shortcuts();
} // namespace MockData
