#pragma once

#include "Core/Models.h"
#include "Core/PhonePath.h"
#include "Core/Wakeup.h"
#include "State/QueueIndex.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CancellationToken;

// The state of one window: every value the window shows and every operation a view triggers.
// Lives on the GUI thread. A whole-value write notifies only when the value differs; in-place
// edits of the queue and of the selection sets always notify. Blocking work runs on the
// bridge's thread pool and every coroutine re-checks that the object still exists after each
// suspension, so a window closed mid-operation is never written to. QML never sees it: ViewState
// is its face there.
class AppState : public QObject {
    Q_OBJECT

public:
    struct InitialValues {
        AndroidDevice device = AndroidDevice::disconnectedPlaceholder();
        QList<StorageShortcut> shortcuts;
        std::optional<QUuid> selectedShortcutID;
        QStringList androidPathSegments{QStringLiteral("Internal Storage")};
        QList<FileItem> androidItems;
        QSet<QUuid> androidSelectedIDs;
        QString macPath;
        QList<FileItem> macItems;
        QSet<QUuid> macSelectedIDs;
        QList<QueueItem> queue;
        QString transferSpeedLabel = QStringLiteral("\u2014");
        QString remainingLabel = QStringLiteral("\u2014");
        QString macAvailableLabel = QStringLiteral("\u2014");
    };

    explicit AppState(InitialValues initial, QObject* parent = nullptr);
    ~AppState() override;

    // A new state object in the start state of every window.
    static std::unique_ptr<AppState> designPreview(QObject* parent = nullptr);

    // ---- Observed fields --------------------------------------------------------------------
    const AndroidDevice& device() const { return m_device; }
    const std::optional<QString>& deviceStatusMessage() const { return m_deviceStatusMessage; }
    bool isRefreshingDevice() const { return m_isRefreshingDevice; }
    bool isLoadingAndroid() const { return m_isLoadingAndroid; }
    bool isOpeningAndroidFile() const { return m_isOpeningAndroidFile; }
    const std::optional<QString>& androidBrowseError() const { return m_androidBrowseError; }
    const QString& androidCurrentPath() const { return m_androidCurrentPath; }
    const std::optional<QUuid>& selectedShortcutID() const { return m_selectedShortcutID; }
    const QStringList& androidPathSegments() const { return m_androidPathSegments; }
    const QList<FileItem>& androidItems() const { return m_androidItems; }
    const QSet<QUuid>& androidSelectedIDs() const { return m_androidSelectedIDs; }
    const QString& androidSearchText() const { return m_androidSearchText; }
    AndroidSearchScope androidSearchScope() const { return m_androidSearchScope; }
    const QList<FileItem>& androidSearchResults() const { return m_androidSearchResults; }
    bool isSearchingAndroid() const { return m_isSearchingAndroid; }
    qint64 androidSearchFocusToken() const { return m_androidSearchFocusToken; }
    PaneViewMode androidViewMode() const { return m_androidViewMode; }
    PaneViewMode macViewMode() const { return m_macViewMode; }
    BrowserSide focusedBrowserSide() const { return m_focusedBrowserSide; }
    const QString& macPath() const { return m_macPath; }
    const QList<FileItem>& macItems() const { return m_macItems; }
    const QSet<QUuid>& macSelectedIDs() const { return m_macSelectedIDs; }
    bool isLoadingMac() const { return m_isLoadingMac; }
    const std::optional<QString>& macBrowseError() const { return m_macBrowseError; }
    const QList<QueueItem>& queue() const { return m_queue; }
    const QString& transferSpeedLabel() const { return m_transferSpeedLabel; }
    const QString& remainingLabel() const { return m_remainingLabel; }
    const QString& macAvailableLabel() const { return m_macAvailableLabel; }

    void setDevice(const AndroidDevice& value);
    void setDeviceStatusMessage(const std::optional<QString>& value);
    void setIsRefreshingDevice(bool value);
    void setIsLoadingAndroid(bool value);
    void setIsOpeningAndroidFile(bool value);
    void setAndroidBrowseError(const std::optional<QString>& value);
    void setAndroidCurrentPath(const QString& value);
    void setSelectedShortcutID(const std::optional<QUuid>& value);
    void setAndroidPathSegments(const QStringList& value);
    void setAndroidItems(const QList<FileItem>& value);
    void setAndroidSelectedIDs(const QSet<QUuid>& value);
    void setAndroidSearchText(const QString& value);
    void setAndroidSearchScope(AndroidSearchScope value);
    void setAndroidSearchResults(const QList<FileItem>& value);
    void setIsSearchingAndroid(bool value);
    void setAndroidSearchFocusToken(qint64 value);
    void setAndroidViewMode(PaneViewMode value);
    void setMacViewMode(PaneViewMode value);
    void setFocusedBrowserSide(BrowserSide value);
    void setMacPath(const QString& value);
    void setMacItems(const QList<FileItem>& value);
    void setMacSelectedIDs(const QSet<QUuid>& value);
    void setIsLoadingMac(bool value);
    void setMacBrowseError(const std::optional<QString>& value);
    void setQueue(const QList<QueueItem>& value);
    void setTransferSpeedLabel(const QString& value);
    void setRemainingLabel(const QString& value);
    void setMacAvailableLabel(const QString& value);

    // In-place edits: observers are told every time, even when the edit changes nothing.
    void editQueue(const std::function<void(QList<QueueItem>&)>& edit);
    // The row of the one entry whose status the last change of the queue set, when that change
    // touched nothing else (a claim, a progress report, the end of a copy); none otherwise.
    const std::optional<qsizetype>& lastQueueStatusRow() const { return m_lastQueueStatusRow; }
    void editSelection(BrowserSide side, const std::function<void(QSet<QUuid>&)>& edit);
    const QSet<QUuid>& selectedIDs(BrowserSide side) const;

    // ---- Unobserved fields ------------------------------------------------------------------
    const QList<StorageShortcut>& shortcuts() const { return m_shortcuts; }
    bool transferTaskRunning() const { return m_transferTaskRunning; }
    const std::shared_ptr<CancellationToken>& androidSearchTask() const { return m_androidSearchTask; }

    // ---- Device refresh ---------------------------------------------------------------------
    QCoro::Task<> refreshDevice(bool showSpinner);

    // ---- Browsing, opening, new folder ------------------------------------------------------
    QCoro::Task<> browseMac(QString path);
    QCoro::Task<> browseAndroid(QString path);
    QCoro::Task<> openAndroidFile(FileItem item);
    QCoro::Task<> createMacFolder();
    // The preview copy of a phone file lives here: <cache>/davaderoro/previews/<folder>/<name>.
    static QString previewCacheFolder();
    static QString previewFolderName(const QString& phonePath);

    // ---- Filter and device-wide search ------------------------------------------------------
    QList<FileItem> displayedAndroidItems() const;
    bool isAndroidEverywhereSearchActive() const;
    void scheduleAndroidSearch();
    void clearAndroidSearch();
    QString androidSearchQuery() const;

    // ---- Selection and summaries ------------------------------------------------------------
    void toggleSelection(const FileItem& item, BrowserSide side);
    void selectItem(const FileItem& item, BrowserSide side);
    void toggleSelectAllVisible(BrowserSide side);
    void clearSelection(BrowserSide side);
    void selectAllVisible(BrowserSide side);
    PaneSelectAllState selectAllState(BrowserSide side) const;
    QString androidSelectionSummary() const;
    QString macSelectionSummary() const;
    QString androidFooterStats() const;

    // ---- Transfer queue ---------------------------------------------------------------------
    QCoro::Task<> transferAndroidToMac();
    QCoro::Task<> transferMacToAndroid();
    void removeQueueItem(const QUuid& id);
    void clearQueue();
    int activeTransferCount() const;
    int waitingCount() const;
    static QString formatDuration(double seconds);

Q_SIGNALS:
    void deviceChanged();
    void deviceStatusMessageChanged();
    void isRefreshingDeviceChanged();
    void isLoadingAndroidChanged();
    void isOpeningAndroidFileChanged();
    void androidBrowseErrorChanged();
    void androidCurrentPathChanged();
    void selectedShortcutIDChanged();
    void androidPathSegmentsChanged();
    void androidItemsChanged();
    void androidSelectedIDsChanged();
    void androidSearchTextChanged();
    void androidSearchScopeChanged();
    void androidSearchResultsChanged();
    void isSearchingAndroidChanged();
    void androidSearchFocusTokenChanged();
    void androidViewModeChanged();
    void macViewModeChanged();
    void focusedBrowserSideChanged();
    void macPathChanged();
    void macItemsChanged();
    void macSelectedIDsChanged();
    void isLoadingMacChanged();
    void macBrowseErrorChanged();
    void queueChanged();
    void transferSpeedLabelChanged();
    void remainingLabelChanged();
    void macAvailableLabelChanged();
    // The scheduler loop has ended: no copy of the queue runs any more.
    void transferTaskEnded();

private:
    QCoro::Task<> enqueueTransfers(BrowserSide source);
    // The phone pane's listing of `folder` by name without regard to case, when it is known.
    std::optional<QHash<QString, FileItem>> receivingPhoneListing(const QString& folder) const;
    // The destinations of the copies running or waiting now in every window: those of this window
    // run before a new batch, and those of another may be writing at the same time.
    QSet<QString> queuedDestinations() const;
    // Every window's state, so that one queue can see what the others write. GUI thread only.
    static QList<const AppState*>& liveStates();
    QCoro::Task<> processTransferQueue();
    std::optional<QUuid> claimNextWaitingTransfer();
    QCoro::Task<> runTransferChild(QUuid id);
    QCoro::Task<> runSingleTransfer(QUuid id);
    void updateQueueStatus(const QUuid& id, const QueueItemStatus& status);
    void setQueueStatusAt(qsizetype row, const QueueItemStatus& status);
    void prependToQueue(const QList<QueueItem>& batch);
    std::optional<qsizetype> queueRow(const QUuid& id) const;
    void queueReplaced();
    void releaseDestination(const QUuid& id);
    void applyProgressReport(const QUuid& id, double fraction, qint64 transferredBytes, qint64 totalBytes,
                             qint64 expectedBytes, qint64 startMs);
    QCoro::Task<> runAndroidSearch(std::shared_ptr<CancellationToken> token, QString serial, QString query);
    QList<FileItem> visibleItems(BrowserSide side) const;

    AndroidDevice m_device;
    std::optional<QString> m_deviceStatusMessage;
    bool m_isRefreshingDevice = false;
    bool m_isLoadingAndroid = false;
    bool m_isOpeningAndroidFile = false;
    std::optional<QString> m_androidBrowseError;
    QString m_androidCurrentPath = PhonePath::storageRoot();
    std::optional<QUuid> m_selectedShortcutID;
    QStringList m_androidPathSegments;
    QList<FileItem> m_androidItems;
    QSet<QUuid> m_androidSelectedIDs;
    QString m_androidSearchText;
    AndroidSearchScope m_androidSearchScope = AndroidSearchScope::thisFolder;
    QList<FileItem> m_androidSearchResults;
    bool m_isSearchingAndroid = false;
    qint64 m_androidSearchFocusToken = 0;
    PaneViewMode m_androidViewMode = PaneViewMode::list;
    PaneViewMode m_macViewMode = PaneViewMode::list;
    BrowserSide m_focusedBrowserSide = BrowserSide::android;
    QString m_macPath;
    QList<FileItem> m_macItems;
    QSet<QUuid> m_macSelectedIDs;
    bool m_isLoadingMac = false;
    std::optional<QString> m_macBrowseError;
    QList<QueueItem> m_queue;
    QueueIndex m_queueIndex;
    std::optional<qsizetype> m_lastQueueStatusRow;
    QString m_transferSpeedLabel;
    QString m_remainingLabel;
    QString m_macAvailableLabel;

    bool m_transferTaskRunning = false;
    int m_finishedTransferChildren = 0;
    // The destinations of the copies that run, by the claimed entry's id: a second copy onto one
    // of them waits until the first has ended.
    QHash<QUuid, QString> m_claimedDestinations;
    QSet<QString> m_destinationsBeingWritten;
    Wakeup m_transferChildEnded{this};
    std::shared_ptr<CancellationToken> m_androidSearchTask;
    // Counts the listings requested per pane: only the newest may write its result.
    quint64 m_androidListingRequests = 0;
    quint64 m_macListingRequests = 0;
    const QList<StorageShortcut> m_shortcuts;
};
