/*
 * Stores one window's state and tells observers when it changes. Ordinary fields go through
 * setters that compare, store and then signal. The queue has its own paths, because a lookup index
 * and the row of the last status change must stay in step with it: each path updates the list, the
 * index and that row before it emits queueChanged, so a slot finds all three in agreement.
 * Construction and destruction also keep the list of live states up to date.
 */
#include "State/AppState.h"
#include "Core/BackgroundWork.h"

#include "Core/CancellationToken.h"

#include <QDir>

namespace {
// Stores the value and reports whether observers must be told.
template <typename T> bool assign(T& field, const T& value) {
    // Compares by value, so writing an equal list or set stays silent, at the price of comparing
    // it.
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

// Fields without a parameter here keep their defaults from the class. No signals are emitted, so
// observers must read the starting values themselves.
AppState::AppState(InitialValues initial, QObject* parent)
    : QObject(parent)
    , m_device(std::move(initial.device))
    , m_selectedShortcutID(initial.selectedShortcutID)
    , m_androidPathSegments(std::move(initial.androidPathSegments))
    , m_androidItems(std::move(initial.androidItems))
    , m_androidSelectedIDs(std::move(initial.androidSelectedIDs))
    , m_macPath(std::move(initial.macPath))
    , m_macItems(std::move(initial.macItems))
    , m_macSelectedIDs(std::move(initial.macSelectedIDs))
    , m_queue(std::move(initial.queue))
    , m_transferSpeedLabel(std::move(initial.transferSpeedLabel))
    , m_remainingLabel(std::move(initial.remainingLabel))
    , m_macAvailableLabel(std::move(initial.macAvailableLabel))
    , m_shortcuts(std::move(initial.shortcuts)) {
    // The initial queue may already hold entries, and queueRow answers from the index, not from
    // the list.
    m_queueIndex.rebuild(m_queue);
    liveStates().append(this);
}

AppState::~AppState() {
    // Other windows reach this state through the list, so it must leave before its members are
    // destroyed.
    liveStates().removeOne(this);
    // A pending search must never outlive its window's state.
    if (m_androidSearchTask)
        m_androidSearchTask->cancel();
}

std::unique_ptr<AppState> AppState::designPreview(QObject* parent) {
    InitialValues initial;
    initial.shortcuts = MockData::shortcuts();
    // first() must not be called on an empty list; without shortcuts nothing is selected.
    if (!initial.shortcuts.isEmpty())
        initial.selectedShortcutID = initial.shortcuts.first().id;
    initial.macPath = QDir::homePath();
    return std::make_unique<AppState>(std::move(initial), parent);
}

// The field name yields both the member and the signal: isLoadingMac gives m_isLoadingMac and
// isLoadingMacChanged, so the three must be named alike. The signal follows the store, so slots
// already read the new value.
#define PELLORA_SETTER(Type, field, Setter)                                                                  \
    void AppState::Setter(Type value) {                                                                      \
        if (assign(m_##field, value))                                                                        \
            Q_EMIT field##Changed();                                                                         \
    }

PELLORA_SETTER(const AndroidDevice&, device, setDevice)
PELLORA_SETTER(const std::optional<QString>&, deviceStatusMessage, setDeviceStatusMessage)
PELLORA_SETTER(bool, isRefreshingDevice, setIsRefreshingDevice)
PELLORA_SETTER(bool, isLoadingAndroid, setIsLoadingAndroid)
PELLORA_SETTER(bool, isOpeningAndroidFile, setIsOpeningAndroidFile)
PELLORA_SETTER(const std::optional<QString>&, androidBrowseError, setAndroidBrowseError)
PELLORA_SETTER(const QString&, androidCurrentPath, setAndroidCurrentPath)
PELLORA_SETTER(const std::optional<QUuid>&, selectedShortcutID, setSelectedShortcutID)
PELLORA_SETTER(const QStringList&, androidPathSegments, setAndroidPathSegments)
PELLORA_SETTER(const QSet<QUuid>&, androidSelectedIDs, setAndroidSelectedIDs)
PELLORA_SETTER(const QString&, androidSearchText, setAndroidSearchText)
PELLORA_SETTER(AndroidSearchScope, androidSearchScope, setAndroidSearchScope)
PELLORA_SETTER(const QList<FileItem>&, androidSearchResults, setAndroidSearchResults)
PELLORA_SETTER(bool, isSearchingAndroid, setIsSearchingAndroid)
PELLORA_SETTER(qint64, androidSearchFocusToken, setAndroidSearchFocusToken)
PELLORA_SETTER(PaneViewMode, androidViewMode, setAndroidViewMode)
PELLORA_SETTER(PaneViewMode, macViewMode, setMacViewMode)
PELLORA_SETTER(BrowserSide, focusedBrowserSide, setFocusedBrowserSide)
PELLORA_SETTER(const QString&, macPath, setMacPath)
PELLORA_SETTER(const QSet<QUuid>&, macSelectedIDs, setMacSelectedIDs)
PELLORA_SETTER(bool, isLoadingMac, setIsLoadingMac)
PELLORA_SETTER(const std::optional<QString>&, macBrowseError, setMacBrowseError)
PELLORA_SETTER(const QString&, transferSpeedLabel, setTransferSpeedLabel)
PELLORA_SETTER(const QString&, remainingLabel, setRemainingLabel)
PELLORA_SETTER(const QString&, macAvailableLabel, setMacAvailableLabel)

#undef PELLORA_SETTER

// A pane's listing is replaced whole, after every copy of a queue: the listing it replaces is
// taken apart on the bridge pool, not on the GUI thread.
#define PELLORA_LISTING_SETTER(field, Setter)                                                               \
    void AppState::Setter(const QList<FileItem>& value) {                                                  \
        QList<FileItem> replaced = m_##field;                                                              \
        if (assign(m_##field, value))                                                                      \
            Q_EMIT field##Changed();                                                                       \
        releaseInBackground(std::move(replaced));                                                          \
    }

PELLORA_LISTING_SETTER(androidItems, setAndroidItems)
PELLORA_LISTING_SETTER(macItems, setMacItems)

#undef PELLORA_LISTING_SETTER

void AppState::setQueue(const QList<QueueItem>& value) {
    // An equal queue leaves the index and the last status row untouched as well.
    if (m_queue == value)
        return;
    m_queue = value;
    queueReplaced();
}

void AppState::editQueue(const std::function<void(QList<QueueItem>&)>& edit) {
    // The edit works on the live list while the index still describes the old rows, so it must not
    // look rows up through queueRow.
    edit(m_queue);
    queueReplaced();
}

void AppState::queueReplaced() {
    // An arbitrary edit may have moved, added or removed rows, so the index is built anew and no
    // single row can be named as the one that changed.
    m_queueIndex.rebuild(m_queue);
    m_lastQueueStatusRow.reset();
    Q_EMIT queueChanged();
}

void AppState::prependToQueue(const QList<QueueItem>& batch) {
    m_queue = batch + m_queue;
    // The index is told how many rows came in front instead of being rebuilt: after a batch of 3,
    // the entry once at row 0 stands at row 3.
    m_queueIndex.prepended(m_queue, batch.size());
    // The remembered row has moved with the rest and would now name another entry.
    m_lastQueueStatusRow.reset();
    Q_EMIT queueChanged();
}

// The row must be a valid one; the list access does not report a bad one to the caller.
void AppState::setQueueStatusAt(qsizetype row, const QueueItemStatus& status) {
    QueueItemStatus& current = m_queue[row].status;
    // Must come before the assignment: current is a reference into the list, and the index needs
    // the old status beside the new one.
    m_queueIndex.statusChanged(row, m_queue.size(), current, status);
    current = status;
    // Set before the signal, so that a slot can read it and refresh this one row instead of the
    // whole queue.
    m_lastQueueStatusRow = row;
    Q_EMIT queueChanged();
}

std::optional<qsizetype> AppState::queueRow(const QUuid& id) const {
    // Right only while each change of m_queue is passed on to the index, so new code that alters
    // the queue must go through one of the methods above.
    return m_queueIndex.row(id, m_queue.size());
}

void AppState::editSelection(BrowserSide side, const std::function<void(QSet<QUuid>&)>& edit) {
    // The edit runs on the member itself, with no old copy to compare against.
    if (side == BrowserSide::android) {
        edit(m_androidSelectedIDs);
        Q_EMIT androidSelectedIDsChanged();
    } else {
        edit(m_macSelectedIDs);
        Q_EMIT macSelectedIDsChanged();
    }
}

const QSet<QUuid>& AppState::selectedIDs(BrowserSide side) const {
    // A reference to the live set: later edits show through it, so a caller that changes the
    // selection while walking it needs its own copy.
    return side == BrowserSide::android ? m_androidSelectedIDs : m_macSelectedIDs;
}
