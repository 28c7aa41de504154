import QtQuick
import QtQuick.Controls
import Pellora.Views

// The phone side of the dual browser: the file pane filled from the window's state.
Item {
    id: root
    required property ViewState viewState

    readonly property bool busy: viewState.isLoadingAndroid || viewState.isOpeningAndroidFile
                                 || viewState.isSearchingAndroid

    // The state writes only when the side differs, so a repeated claim notifies no one.
    function claimFocus() {
        viewState.focusedBrowserSide = ViewState.Android
    }

    FilePaneView {
        id: pane
        objectName: "androidFilePane"
        anchors.fill: parent

        title: qsTr("Android Device")
        pathLabel: root.viewState.isAndroidEverywhereSearchActive ? qsTr("Search results")
                   : root.viewState.androidPathSegments.join(" \u203A ")
        items: root.viewState.androidItems
        footerLeading: root.viewState.androidSelectionSummary
        footerTrailing: {
            const s = root.viewState
            if (s.isLoadingAndroid)
                return qsTr("Loading\u2026")
            if (s.isSearchingAndroid)
                return qsTr("Searching device\u2026")
            if (s.isOpeningAndroidFile)
                return qsTr("Opening\u2026")
            if (s.hasAndroidBrowseError)
                return s.androidBrowseError
            return s.androidFooterStats
        }

        toggleAction: item => {
            root.claimFocus()
            root.viewState.toggleSelection(item.itemId, ViewState.Android)
        }
        selectAction: item => {
            root.claimFocus()
            root.viewState.selectItem(item.itemId, ViewState.Android)
        }
        toggleSelectAllAction: () => {
            root.claimFocus()
            root.viewState.toggleSelectAllVisible(ViewState.Android)
        }
        openAction: item => {
            root.claimFocus()
            if (item.isDirectory)
                root.viewState.browseAndroid(item.path)
            else
                root.viewState.openAndroidFile(item.itemId)
        }
        focusAction: () => root.claimFocus()
        // During a device-wide search Back leaves the results and Refresh searches again.
        backAction: () => {
            if (root.viewState.isAndroidEverywhereSearchActive)
                root.viewState.clearAndroidSearch()
            else
                root.viewState.browseAndroid(BrowserPaths.parentAndroidPath(root.viewState.androidCurrentPath))
        }
        refreshAction: () => {
            if (root.viewState.isAndroidEverywhereSearchActive)
                root.viewState.scheduleAndroidSearch()
            else
                root.viewState.browseAndroid(root.viewState.androidCurrentPath)
        }
        clearSearchAction: () => root.viewState.clearAndroidSearch()

        hasSearchText: true
        searchText: root.viewState.androidSearchText
        onSearchTextEdited: text => root.viewState.androidSearchText = text
        hasSearchScope: true
        searchScope: root.viewState.androidSearchScope
        onSearchScopeEdited: scope => root.viewState.androidSearchScope = scope
        hasViewMode: true
        viewMode: root.viewState.androidViewMode
        onViewModeEdited: mode => root.viewState.androidViewMode = mode

        showsItemLocation: root.viewState.isAndroidEverywhereSearchActive
        focusSearchToken: root.viewState.androidSearchFocusToken
        showsMacContextMenu: false
        showsOpenContextMenu: true
    }

    PaneBusyIndicator {
        objectName: "androidBusyIndicator"
        running: root.busy
    }

    // Every change of the query or its scope, whoever makes it, schedules the search anew.
    Connections {
        target: root.viewState
        function onAndroidSearchTextChanged() { root.viewState.scheduleAndroidSearch() }
        function onAndroidSearchScopeChanged() { root.viewState.scheduleAndroidSearch() }
    }
}
