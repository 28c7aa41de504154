/*
 * Bridges an AppState to QML: bindings call getters here, and user actions come back through the
 * setters and the invokable methods. The inline getters fetch the current value from the state on
 * each call and keep no copy, so a binding refreshes only when its NOTIFY signal is emitted, which
 * has to happen after the state has changed. File rows and queue rows take another path, through
 * three list models whose pointers are constant properties. Panes, search scopes and view modes
 * cross the border as plain ints that stand for the enums declared here.
 */
#pragma once

#include "State/AppState.h"
#include "Views/FileListModel.h"
#include "Views/QueueListModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Forward declarations are enough because both types are only held through shared_ptr, which
// records its deleter where the object is created. AppState is different: the inline getters call
// into it, so its full header is included.
class CancellationToken;
class QEventLoopLocker;

// The window's state as QML reads and drives it. Each window's root view creates one; it owns
// the window's AppState for the window's life. Properties mirror the state's fields in types QML
// understands (an absent text is an empty text plus a has… flag); the operations start the
// state's coroutines and return at once, as the views' "start a task" asks.
class ViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Device card
    Q_PROPERTY(bool deviceIsConnected READ deviceIsConnected NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(double deviceUsedBytes READ deviceUsedBytes NOTIFY deviceChanged)
    Q_PROPERTY(double deviceTotalBytes READ deviceTotalBytes NOTIFY deviceChanged)
    Q_PROPERTY(bool hasDeviceStatusMessage READ hasDeviceStatusMessage NOTIFY deviceStatusMessageChanged)
    Q_PROPERTY(QString deviceStatusMessage READ deviceStatusMessage NOTIFY deviceStatusMessageChanged)
    Q_PROPERTY(bool isRefreshingDevice READ isRefreshingDevice NOTIFY isRefreshingDeviceChanged)

    // Phone pane
    Q_PROPERTY(bool isLoadingAndroid READ isLoadingAndroid NOTIFY isLoadingAndroidChanged)
    Q_PROPERTY(bool isOpeningAndroidFile READ isOpeningAndroidFile NOTIFY isOpeningAndroidFileChanged)
    Q_PROPERTY(bool hasAndroidBrowseError READ hasAndroidBrowseError NOTIFY androidBrowseErrorChanged)
    Q_PROPERTY(QString androidBrowseError READ androidBrowseError NOTIFY androidBrowseErrorChanged)
    Q_PROPERTY(QString androidCurrentPath READ androidCurrentPath NOTIFY androidCurrentPathChanged)
    Q_PROPERTY(QString selectedShortcutID READ selectedShortcutID WRITE setSelectedShortcutID NOTIFY
                   selectedShortcutIDChanged)
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(QStringList androidPathSegments READ androidPathSegments NOTIFY androidPathSegmentsChanged)
    Q_PROPERTY(QString androidSearchText READ androidSearchText WRITE setAndroidSearchText NOTIFY
                   androidSearchTextChanged)
    Q_PROPERTY(int androidSearchScope READ androidSearchScope WRITE setAndroidSearchScope NOTIFY
                   androidSearchScopeChanged)
    Q_PROPERTY(bool isSearchingAndroid READ isSearchingAndroid NOTIFY isSearchingAndroidChanged)
    Q_PROPERTY(
        double androidSearchFocusToken READ androidSearchFocusToken NOTIFY androidSearchFocusTokenChanged)
    Q_PROPERTY(
        int androidViewMode READ androidViewMode WRITE setAndroidViewMode NOTIFY androidViewModeChanged)
    Q_PROPERTY(bool isAndroidEverywhereSearchActive READ isAndroidEverywhereSearchActive NOTIFY
                   androidDerivedChanged)
    Q_PROPERTY(bool androidHasSelection READ androidHasSelection NOTIFY androidSelectedIDsChanged)
    Q_PROPERTY(QString androidSelectionSummary READ androidSelectionSummary NOTIFY androidDerivedChanged)
    Q_PROPERTY(QString androidFooterStats READ androidFooterStats NOTIFY androidDerivedChanged)
    Q_PROPERTY(FileListModel* androidItems READ androidItems CONSTANT)

    // Mac pane
    Q_PROPERTY(QString macPath READ macPath NOTIFY macPathChanged)
    Q_PROPERTY(QString homePath READ homePath CONSTANT)
    Q_PROPERTY(bool isLoadingMac READ isLoadingMac NOTIFY isLoadingMacChanged)
    Q_PROPERTY(bool hasMacBrowseError READ hasMacBrowseError NOTIFY macBrowseErrorChanged)
    Q_PROPERTY(QString macBrowseError READ macBrowseError NOTIFY macBrowseErrorChanged)
    Q_PROPERTY(QString macAvailableLabel READ macAvailableLabel NOTIFY macAvailableLabelChanged)
    Q_PROPERTY(int macViewMode READ macViewMode WRITE setMacViewMode NOTIFY macViewModeChanged)
    Q_PROPERTY(bool macHasSelection READ macHasSelection NOTIFY macSelectedIDsChanged)
    Q_PROPERTY(QString macSelectionSummary READ macSelectionSummary NOTIFY macDerivedChanged)
    Q_PROPERTY(FileListModel* macItems READ macItems CONSTANT)

    // Both panes
    Q_PROPERTY(int focusedBrowserSide READ focusedBrowserSide WRITE setFocusedBrowserSide NOTIFY
                   focusedBrowserSideChanged)

    // Queue and status bar
    Q_PROPERTY(QueueListModel* queue READ queue CONSTANT)
    Q_PROPERTY(int activeTransferCount READ activeTransferCount NOTIFY queueChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY queueChanged)
    Q_PROPERTY(QString transferSpeedLabel READ transferSpeedLabel NOTIFY transferSpeedLabelChanged)
    Q_PROPERTY(QString remainingLabel READ remainingLabel NOTIFY remainingLabelChanged)

public:
    // The model's enums, spelt for QML. The values equal the C++ enums'.
    enum Side { Android = 0, Mac = 1 };
    // The numbers matter because values cross by static_cast and not by name: focusedBrowserSide()
    // returning 1 is read in QML as Mac. Reordering BrowserSide in the model without changing this
    // enum would swap the panes with no compile error.
    Q_ENUM(Side)
    enum Scope { ThisFolder = 0, Everywhere = 1 };
    // Paired by number with the type behind androidSearchScope(), so a new scope needs the same
    // value in both enums.
    Q_ENUM(Scope)
    enum ViewMode { List = 0, Grid = 1 };
    // Shared by both panes: androidViewMode and macViewMode each cast their own state field to
    // these numbers, so 1 means Grid in either.
    Q_ENUM(ViewMode)
    enum SelectAll { SelectNone = 0, SelectPartial = 1, SelectAllItems = 2 };
    // These enumerators are unscoped and so live in the class's own scope together with List,
    // Grid, Mac and the rest. A new value must not reuse a name already taken by another enum or
    // member here.
    Q_ENUM(SelectAll)

    explicit ViewState(QObject* parent = nullptr);
    ~ViewState() override;

    // A borrowed pointer: m_state keeps the ownership, so a caller must neither delete it nor use
    // it after this object has given up the state.
    AppState* appState() const { return m_state.get(); }

    // Like the other inline getters, this dereferences m_state unchecked, so the state must exist
    // before QML evaluates its first binding and for as long as bindings can run.
    bool deviceIsConnected() const { return m_state->device().isConnected; }
    QString deviceId() const { return m_state->device().id; }
    QString deviceName() const { return m_state->device().name; }
    // QML numbers are doubles, so the byte count is converted here. Whole numbers stay exact up to
    // 2^53, about 9 petabytes; a 128 GB device, 128000000000 bytes, arrives unchanged.
    double deviceUsedBytes() const { return static_cast<double>(m_state->device().usedBytes); }
    double deviceTotalBytes() const { return static_cast<double>(m_state->device().totalBytes); }
    // Test this flag and not the text: a state holding an empty message gives true here, while no
    // message at all gives false, and both yield the same empty string from deviceStatusMessage().
    bool hasDeviceStatusMessage() const { return m_state->deviceStatusMessage().has_value(); }
    QString deviceStatusMessage() const { return m_state->deviceStatusMessage().value_or(QString()); }
    bool isRefreshingDevice() const { return m_state->isRefreshingDevice(); }

    bool isLoadingAndroid() const { return m_state->isLoadingAndroid(); }
    bool isOpeningAndroidFile() const { return m_state->isOpeningAndroidFile(); }
    bool hasAndroidBrowseError() const { return m_state->androidBrowseError().has_value(); }
    QString androidBrowseError() const { return m_state->androidBrowseError().value_or(QString()); }
    QString androidCurrentPath() const { return m_state->androidCurrentPath(); }
    QString selectedShortcutID() const;
    void setSelectedShortcutID(const QString& id);
    QVariantList shortcuts() const;
    QStringList androidPathSegments() const { return m_state->androidPathSegments(); }
    QString androidSearchText() const { return m_state->androidSearchText(); }
    // Only passes the text on and emits nothing here, so androidSearchTextChanged has to be raised
    // in answer to the state's own change. Starting the search is a separate operation,
    // scheduleAndroidSearch().
    void setAndroidSearchText(const QString& text) { m_state->setAndroidSearchText(text); }
    int androidSearchScope() const { return static_cast<int>(m_state->androidSearchScope()); }
    void setAndroidSearchScope(int scope);
    bool isSearchingAndroid() const { return m_state->isSearchingAndroid(); }
    double androidSearchFocusToken() const { return static_cast<double>(m_state->androidSearchFocusToken()); }
    int androidViewMode() const { return static_cast<int>(m_state->androidViewMode()); }
    void setAndroidViewMode(int mode);
    bool isAndroidEverywhereSearchActive() const { return m_state->isAndroidEverywhereSearchActive(); }
    // Looks at the whole set of selected ids, not at the rows on show. It is tied to
    // androidSelectedIDsChanged, whereas the selection summary listens to androidDerivedChanged,
    // so a selection change that alters both needs both signals.
    bool androidHasSelection() const { return !m_state->androidSelectedIDs().isEmpty(); }
    QString androidSelectionSummary() const { return m_state->androidSelectionSummary(); }
    QString androidFooterStats() const { return m_state->androidFooterStats(); }
    FileListModel* androidItems() const { return m_androidItems; }

    QString macPath() const { return m_state->macPath(); }
    // Static, since it needs no window state. Its property is CONSTANT, so bindings don't expect
    // the value to change while the application runs.
    static QString homePath();
    bool isLoadingMac() const { return m_state->isLoadingMac(); }
    bool hasMacBrowseError() const { return m_state->macBrowseError().has_value(); }
    QString macBrowseError() const { return m_state->macBrowseError().value_or(QString()); }
    QString macAvailableLabel() const { return m_state->macAvailableLabel(); }
    int macViewMode() const { return static_cast<int>(m_state->macViewMode()); }
    void setMacViewMode(int mode);
    bool macHasSelection() const { return !m_state->macSelectedIDs().isEmpty(); }
    QString macSelectionSummary() const { return m_state->macSelectionSummary(); }
    FileListModel* macItems() const { return m_macItems; }

    int focusedBrowserSide() const { return static_cast<int>(m_state->focusedBrowserSide()); }
    void setFocusedBrowserSide(int side);

    QueueListModel* queue() const { return m_queue; }
    // Shares queueChanged with waitingCount, so one emission makes QML read both counts again and
    // they come from the same moment of the state.
    int activeTransferCount() const { return m_state->activeTransferCount(); }
    int waitingCount() const { return m_state->waitingCount(); }
    QString transferSpeedLabel() const { return m_state->transferSpeedLabel(); }
    QString remainingLabel() const { return m_state->remainingLabel(); }

    // ---- Operations; the asynchronous ones start their task and return at once ----
    Q_INVOKABLE void startStartupSequence();
    Q_INVOKABLE void refreshDevice(bool showSpinner);
    Q_INVOKABLE void browseAndroid(const QString& path);
    Q_INVOKABLE void browseMac(const QString& path);
    // `id` is an item's itemId role; an id no longer shown does nothing.
    Q_INVOKABLE void openAndroidFile(const QString& id);
    Q_INVOKABLE void createMacFolder();
    // The folder chooser, starting at the current folder; a chosen folder is then listed.
    Q_INVOKABLE void chooseMacFolder();
    // Unlike the browse operations around it, this hands its result straight back to QML, and
    // being const it leaves the window's state alone.
    Q_INVOKABLE QString macParentPath(const QString& path) const;
    Q_INVOKABLE void scheduleAndroidSearch() { m_state->scheduleAndroidSearch(); }
    Q_INVOKABLE void clearAndroidSearch() { m_state->clearAndroidSearch(); }

    // One set of selection methods serves both panes: `side` takes a Side number, 0 for the phone
    // and 1 for the Mac, and tells which pane the id belongs to.
    Q_INVOKABLE void toggleSelection(const QString& id, int side);
    Q_INVOKABLE void selectItem(const QString& id, int side);
    Q_INVOKABLE void toggleSelectAllVisible(int side);
    Q_INVOKABLE void selectAllVisible(int side);
    Q_INVOKABLE void clearSelection(int side);

    Q_INVOKABLE void transferAndroidToMac();
    Q_INVOKABLE void transferMacToAndroid();
    Q_INVOKABLE void removeQueueItem(const QString& id);
    Q_INVOKABLE void clearQueue() { m_state->clearQueue(); }

    // The file-style byte count every label uses.
    Q_INVOKABLE static QString formatByteCount(double bytes);

Q_SIGNALS:
    // Serves all five device properties, from the connection flag to the total bytes. The state
    // must hold the complete new device before this is emitted, since bindings read the getters at
    // once and would otherwise show a mix of old and new.
    void deviceChanged();
    void deviceStatusMessageChanged();
    void isRefreshingDeviceChanged();
    void isLoadingAndroidChanged();
    void isOpeningAndroidFileChanged();
    void androidBrowseErrorChanged();
    void androidCurrentPathChanged();
    void selectedShortcutIDChanged();
    void androidPathSegmentsChanged();
    void androidSearchTextChanged();
    void androidSearchScopeChanged();
    void isSearchingAndroidChanged();
    void androidSearchFocusTokenChanged();
    void androidViewModeChanged();
    void androidSelectedIDsChanged();
    // Covers the values worked out from several fields: the everywhere-search flag, the selection
    // summary and the footer statistics. Code that changes an input of any of these has to lead to
    // this signal as well as to the field's own.
    void androidDerivedChanged();
    void macPathChanged();
    void isLoadingMacChanged();
    void macBrowseErrorChanged();
    void macAvailableLabelChanged();
    void macViewModeChanged();
    void macSelectedIDsChanged();
    void macDerivedChanged();
    void focusedBrowserSideChanged();
    // Refreshes the two counts only. The queue property is constant, so changes to its rows must
    // be announced by the model itself, and the speed and remaining-time labels have signals of
    // their own.
    void queueChanged();
    void transferSpeedLabelChanged();
    void remainingLabelChanged();

private:
    // The result is optional because an id coming from QML may name a row that has since gone;
    // callers must check it before use. It is returned by value, so it doesn't point into a list
    // that may change.
    std::optional<FileItem> visibleItem(const QString& id, BrowserSide side) const;
    void updateAndroidItems();
    void updateMacItems();
    // Works through m_applicationStays: while a QEventLoopLocker lives, Qt holds back the
    // automatic quit that follows the last window's closing. An explicit exit is not held back.
    void holdTheApplicationWhileTheQueueRuns();

    // Declared before the other members and so destroyed after them: the startup token and the
    // application lock held here are released while the state still exists.
    std::unique_ptr<AppState> m_state;
    // Exposed through a CONSTANT property, so QML doesn't look for a new pointer. The same model
    // object must serve for this object's whole life; only its contents may be replaced. The same
    // goes for the two models below.
    FileListModel* m_androidItems;
    FileListModel* m_macItems;
    QueueListModel* m_queue;
    // Shared ownership lets a task that holds its own copy go on checking the token after this
    // object has dropped its reference.
    std::shared_ptr<CancellationToken> m_startup;
    // Held while the state's scheduler runs: the application does not end by itself (its last
    // window closing) before the queue has ended.
    std::shared_ptr<QEventLoopLocker> m_applicationStays;
};
