import QtQuick
import Pellora.Views

// The reusable pane both browser panes are built on. It knows nothing of phones or the state:
// every action is a call of one of its callbacks or a write signal.
Item {
    id: pane

    property string title
    property string pathLabel
    // A FileListModel: roles itemId, name, path, isDirectory, hasSize, sizeBytes, sizeLabel,
    // modifiedLabel, isSelected; selection count in its selectedCount.
    property var items: null
    property string footerLeading
    property string footerTrailing

    // Callbacks are functions or null (absent). Item callbacks take the item as an object with the
    // model's roles (itemId, name, path, isDirectory, …).
    property var toggleAction: null
    property var selectAction: null
    property var toggleSelectAllAction: null
    property var openAction: null
    property var focusAction: null
    property var backAction: null
    property var refreshAction: null
    property var chooseFolderAction: null
    property var newFolderAction: null
    property var homeAction: null
    property var clearSearchAction: null

    // Optional two-way bindings: has… tells whether the owner gives one; the pane reads the value
    // and writes through the …Edited signal.
    property bool hasSearchText: false
    property string searchText
    signal searchTextEdited(string text)
    property bool hasSearchScope: false
    property int searchScope: ViewState.ThisFolder
    signal searchScopeEdited(int scope)
    property bool hasViewMode: false
    property int viewMode: ViewState.List
    signal viewModeEdited(int mode)

    property bool showsItemLocation: false
    property real focusSearchToken: 0
    property bool showsMacContextMenu: false
    property bool showsOpenContextMenu: false
}
