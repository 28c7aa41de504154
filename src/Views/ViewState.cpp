/*
 * Joins one window's AppState to QML: it forwards the state's signals, converts ids and enums to
 * types QML can hold, and passes calls down. The state is the source of truth; the item and queue
 * models are copies refreshed from its signals. QML names items by id text, which is looked up in
 * the models shown before the state is called. The state can outlive this object: if a transfer is
 * running at destruction, it is handed on together with the lock that keeps the application alive.
 */
#include "Views/ViewState.h"

#include "Core/ByteCount.h"
#include "Core/CancellationToken.h"
#include "Mac/MacFileClient.h"
#include "State/StartupSequence.h"

#include <QDir>
#include <QEventLoopLocker>
#include <QPointer>

// QML reads the state's enums through these spellings, converted by value.
static_assert(ViewState::Android == static_cast<int>(BrowserSide::android));
// The setters below compare QML's numbers with these spellings as well, so a mismatch would also
// store the wrong choice.
static_assert(ViewState::Mac == static_cast<int>(BrowserSide::mac));
static_assert(ViewState::ThisFolder == static_cast<int>(AndroidSearchScope::thisFolder));
static_assert(ViewState::Everywhere == static_cast<int>(AndroidSearchScope::everywhere));
static_assert(ViewState::List == static_cast<int>(PaneViewMode::list));
static_assert(ViewState::Grid == static_cast<int>(PaneViewMode::grid));
static_assert(ViewState::SelectNone == static_cast<int>(PaneSelectAllState::none));
static_assert(ViewState::SelectPartial == static_cast<int>(PaneSelectAllState::partial));
static_assert(ViewState::SelectAllItems == static_cast<int>(PaneSelectAllState::all));

ViewState::ViewState(QObject* parent)
    : QObject(parent)
    , m_state(AppState::designPreview())
    , m_androidItems(new FileListModel(this))
    , m_macItems(new FileListModel(this))
    , m_queue(new QueueListModel(this)) {
    // This object is the receiver of every connection made here, so Qt cuts them when it is
    // destroyed, even if the state lives on for its queue.
    AppState* s = m_state.get();
    connect(s, &AppState::deviceChanged, this, &ViewState::deviceChanged);
    connect(s, &AppState::deviceStatusMessageChanged, this, &ViewState::deviceStatusMessageChanged);
    connect(s, &AppState::isRefreshingDeviceChanged, this, &ViewState::isRefreshingDeviceChanged);
    connect(s, &AppState::isLoadingAndroidChanged, this, &ViewState::isLoadingAndroidChanged);
    connect(s, &AppState::isOpeningAndroidFileChanged, this, &ViewState::isOpeningAndroidFileChanged);
    connect(s, &AppState::androidBrowseErrorChanged, this, &ViewState::androidBrowseErrorChanged);
    connect(s, &AppState::androidCurrentPathChanged, this, &ViewState::androidCurrentPathChanged);
    connect(s, &AppState::selectedShortcutIDChanged, this, &ViewState::selectedShortcutIDChanged);
    connect(s, &AppState::androidPathSegmentsChanged, this, &ViewState::androidPathSegmentsChanged);
    connect(s, &AppState::androidSearchTextChanged, this, &ViewState::androidSearchTextChanged);
    connect(s, &AppState::androidSearchScopeChanged, this, &ViewState::androidSearchScopeChanged);
    connect(s, &AppState::isSearchingAndroidChanged, this, &ViewState::isSearchingAndroidChanged);
    connect(s, &AppState::androidSearchFocusTokenChanged, this, &ViewState::androidSearchFocusTokenChanged);
    connect(s, &AppState::androidViewModeChanged, this, &ViewState::androidViewModeChanged);
    connect(s, &AppState::androidSelectedIDsChanged, this, &ViewState::androidSelectedIDsChanged);
    connect(s, &AppState::macPathChanged, this, &ViewState::macPathChanged);
    connect(s, &AppState::isLoadingMacChanged, this, &ViewState::isLoadingMacChanged);
    connect(s, &AppState::macBrowseErrorChanged, this, &ViewState::macBrowseErrorChanged);
    connect(s, &AppState::macAvailableLabelChanged, this, &ViewState::macAvailableLabelChanged);
    connect(s, &AppState::macViewModeChanged, this, &ViewState::macViewModeChanged);
    connect(s, &AppState::macSelectedIDsChanged, this, &ViewState::macSelectedIDsChanged);
    connect(s, &AppState::focusedBrowserSideChanged, this, &ViewState::focusedBrowserSideChanged);
    connect(s, &AppState::transferSpeedLabelChanged, this, &ViewState::transferSpeedLabelChanged);
    connect(s, &AppState::remainingLabelChanged, this, &ViewState::remainingLabelChanged);

    // The phone pane shows the filtered folder or the search results; both depend on these.
    for (auto signal : {&AppState::androidItemsChanged, &AppState::androidSearchTextChanged,
                        &AppState::androidSearchScopeChanged, &AppState::androidSearchResultsChanged})
        connect(s, signal, this, &ViewState::updateAndroidItems);
    connect(s, &AppState::macItemsChanged, this, &ViewState::updateMacItems);
    // A click selects one item: only the selection reaches the model, not a new copy of the list.
    connect(s, &AppState::androidSelectedIDsChanged, this, [this] {
        // Qt calls slots in the order of connection, so the plain forwarding of this signal above
        // runs before the model has the new selection. Values taken from the model are announced
        // by the derived signal, after the update.
        m_androidItems->setSelectedIDs(m_state->androidSelectedIDs());
        Q_EMIT androidDerivedChanged();
    });
    connect(s, &AppState::macSelectedIDsChanged, this, [this] {
        m_macItems->setSelectedIDs(m_state->macSelectedIDs());
        Q_EMIT macDerivedChanged();
    });
    connect(s, &AppState::queueChanged, this, [this] {
        // A status change touches its own row only, whatever the length of the queue.
        const auto& row = m_state->lastQueueStatusRow();
        // setItemAt() refuses a row whose entry has another id, and the whole queue is then
        // compared. The row has to lie inside the state's queue, since at() reads it before
        // setItemAt() can refuse.
        if (!row || !m_queue->setItemAt(*row, m_state->queue().at(*row)))
            m_queue->setItems(m_state->queue());
        // Sent last, so that listeners find the queue model already up to date.
        Q_EMIT queueChanged();
    });
    // Once the queue has ended, the open window no longer needs the lock; a later transfer takes a
    // new one.
    connect(s, &AppState::transferTaskEnded, this, [this] { m_applicationStays.reset(); });
    // The signals report only later changes, so what the state already holds is loaded once here.
    updateAndroidItems();
    updateMacItems();
    m_queue->setItems(m_state->queue());
}

namespace {

// A window closed while its queue runs leaves its copies running: the running copies and the
// scheduler keep the state, and the application with it, alive until the scheduler ends, so
// the waiting items are copied too. Anything else the state was doing stops with the window.
void releaseWhenTheQueueEnds(std::unique_ptr<AppState> state,
                             std::shared_ptr<QEventLoopLocker> applicationStays) {
    // Without a running transfer the state is destroyed on return, as the parameter still owns it.
    if (!state->transferTaskRunning())
        return;
    // The state lives on from here, so a search in it would go on as well unless it is cancelled.
    if (const auto& search = state->androidSearchTask())
        search->cancel();
    // No smart pointer owns the state after this; the connection below is what deletes it. It uses
    // deleteLater() because the signal comes from the state itself, which must not vanish while it
    // is still emitting.
    AppState* kept = state.release();
    // The application is let go with the connection, when the state is destroyed.
    QObject::connect(kept, &AppState::transferTaskEnded, kept,
                     [kept, applicationStays] { kept->deleteLater(); });
}

} // namespace

ViewState::~ViewState() {
    // The startup sequence works on a plain pointer to the state, so it is told to stop before the
    // state is destroyed or handed on.
    if (m_startup)
        m_startup->cancel();
    // Leaves m_state empty, so nothing after this line may use it.
    releaseWhenTheQueueEnds(std::move(m_state), std::move(m_applicationStays));
}

// Qt does not quit on the last window's closing while a QEventLoopLocker exists. A second transfer
// started during a running queue keeps the first lock. It is held by shared pointer so that the
// destructor can pass it into the connection that outlives this object.
void ViewState::holdTheApplicationWhileTheQueueRuns() {
    if (m_state->transferTaskRunning() && !m_applicationStays)
        m_applicationStays = std::make_shared<QEventLoopLocker>();
}

void ViewState::updateAndroidItems() {
    // The rows come first and the selection second, so that the derived signal goes out when both
    // belong to the same listing.
    m_androidItems->setItems(m_state->displayedAndroidItems());
    m_androidItems->setSelectedIDs(m_state->androidSelectedIDs());
    Q_EMIT androidDerivedChanged();
}

void ViewState::updateMacItems() {
    m_macItems->setItems(m_state->macItems());
    m_macItems->setSelectedIDs(m_state->macSelectedIDs());
    Q_EMIT macDerivedChanged();
}

// No selected shortcut reaches QML as an empty string.
QString ViewState::selectedShortcutID() const {
    const auto& id = m_state->selectedShortcutID();
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}

void ViewState::setSelectedShortcutID(const QString& id) {
    const QUuid uuid(id);
    // Text that is not a UUID parses to the null id, which clears the selection.
    m_state->setSelectedShortcutID(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

QVariantList ViewState::shortcuts() const {
    QVariantList list;
    // The ids have the same text form as selectedShortcutID(), so QML can find the selected
    // shortcut by comparing strings.
    for (const StorageShortcut& shortcut : m_state->shortcuts()) {
        list.append(QVariantMap{{QStringLiteral("id"), shortcut.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("title"), shortcut.title},
                                {QStringLiteral("path"), shortcut.path},
                                {QStringLiteral("systemImage"), shortcut.systemImage}});
    }
    return list;
}

// QML can pass any number: only the value of Everywhere widens the search, and anything else means
// this folder. The setters below fall back in the same way, to the list and to the phone side.
void ViewState::setAndroidSearchScope(int scope) {
    m_state->setAndroidSearchScope(scope == Everywhere ? AndroidSearchScope::everywhere
                                                       : AndroidSearchScope::thisFolder);
}

void ViewState::setAndroidViewMode(int mode) {
    m_state->setAndroidViewMode(mode == Grid ? PaneViewMode::grid : PaneViewMode::list);
}

void ViewState::setMacViewMode(int mode) {
    m_state->setMacViewMode(mode == Grid ? PaneViewMode::grid : PaneViewMode::list);
}

void ViewState::setFocusedBrowserSide(int side) {
    m_state->setFocusedBrowserSide(side == Mac ? BrowserSide::mac : BrowserSide::android);
}

QString ViewState::homePath() {
    return QDir::homePath();
}

// The token doubles as the mark that the sequence was started, so further calls do nothing.
void ViewState::startStartupSequence() {
    if (m_startup)
        return;
    // Shared with the running sequence, so that the destructor can cancel it from outside.
    m_startup = std::make_shared<CancellationToken>();
    runStartupSequence(m_state.get(), m_startup);
}

// Each call starts the state's coroutine; a dropped QCoro task runs on to its end.
void ViewState::refreshDevice(bool showSpinner) {
    m_state->refreshDevice(showSpinner);
}
void ViewState::browseAndroid(const QString& path) {
    m_state->browseAndroid(path);
}
void ViewState::browseMac(const QString& path) {
    m_state->browseMac(path);
}
void ViewState::createMacFolder() {
    m_state->createMacFolder();
}
// The scheduler starts inside the call, before its first suspension.
void ViewState::transferAndroidToMac() {
    m_state->transferAndroidToMac();
    // Asked after the call: before it, an idle queue would report no running transfer and no lock
    // would be taken.
    holdTheApplicationWhileTheQueueRuns();
}
void ViewState::transferMacToAndroid() {
    m_state->transferMacToAndroid();
    holdTheApplicationWhileTheQueueRuns();
}

void ViewState::openAndroidFile(const QString& id) {
    // An id that the phone model no longer holds, for instance after a new listing, is ignored.
    if (const auto item = m_androidItems->itemWithId(id))
        m_state->openAndroidFile(*item);
}

void ViewState::chooseMacFolder() {
    // The chooser is modal; the click that asked for it returns first.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ViewState>(this)] {
            // The window may have closed between the click and this queued call.
            if (!self)
                return;
            // The chooser can stay open for long, and this object may be gone when it returns; the
            // guard is therefore tested again before the state is used.
            const auto chosen = MacFileClient::chooseFolder(self->m_state->macPath());
            if (self && chosen)
                self->m_state->browseMac(*chosen);
        },
        Qt::QueuedConnection);
}

QString ViewState::macParentPath(const QString& path) const {
    return MacFileClient::parentPath(path);
}

// Searches only what the pane shows, so an item hidden by a search is not found.
std::optional<FileItem> ViewState::visibleItem(const QString& id, BrowserSide side) const {
    return (side == BrowserSide::android ? m_androidItems : m_macItems)->itemWithId(id);
}

namespace {
// Any number other than Mac's means the phone side.
BrowserSide sideOf(int side) {
    return side == ViewState::Mac ? BrowserSide::mac : BrowserSide::android;
}
} // namespace

// The state takes whole items, so the id is resolved first; an unknown id changes nothing.
void ViewState::toggleSelection(const QString& id, int side) {
    if (const auto item = visibleItem(id, sideOf(side)))
        m_state->toggleSelection(*item, sideOf(side));
}

void ViewState::selectItem(const QString& id, int side) {
    if (const auto item = visibleItem(id, sideOf(side)))
        m_state->selectItem(*item, sideOf(side));
}

void ViewState::toggleSelectAllVisible(int side) {
    m_state->toggleSelectAllVisible(sideOf(side));
}
void ViewState::selectAllVisible(int side) {
    m_state->selectAllVisible(sideOf(side));
}
void ViewState::clearSelection(int side) {
    m_state->clearSelection(sideOf(side));
}

void ViewState::removeQueueItem(const QString& id) {
    // Reads the brace-less text that the queue model gives out as itemId; unreadable text becomes
    // the null id.
    m_state->removeQueueItem(QUuid(id));
}

QString ViewState::formatByteCount(double bytes) {
    // QML numbers are doubles, exact for whole numbers up to 2^53, and the cast drops a fraction:
    // 1536.7 is formatted as 1536. The leading colons select the free function; without them the
    // method would call itself.
    return ::formatByteCount(static_cast<qint64>(bytes));
}
