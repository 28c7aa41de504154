import QtQuick
import QtQuick.Controls
import Pellora.Views

// The local side of the dual browser: the file pane filled from the window's state.
Item {
    id: root
    required property ViewState viewState

    // The state writes only when the side differs, so a repeated claim notifies no one.
    function claimFocus() {
        viewState.focusedBrowserSide = ViewState.Mac
    }

    FilePaneView {
        id: pane
        objectName: "macFilePane"
        anchors.fill: parent

        title: qsTr("Mac")
        pathLabel: root.viewState.macPath
        items: root.viewState.macItems
        footerLeading: root.viewState.macSelectionSummary
        footerTrailing: {
            const s = root.viewState
            if (s.isLoadingMac)
                return qsTr("Loading\u2026")
            if (s.hasMacBrowseError)
                return s.macBrowseError
            return s.macAvailableLabel
        }

        toggleAction: item => {
            root.claimFocus()
            root.viewState.toggleSelection(item.itemId, ViewState.Mac)
        }
        selectAction: item => {
            root.claimFocus()
            root.viewState.selectItem(item.itemId, ViewState.Mac)
        }
        toggleSelectAllAction: () => {
            root.claimFocus()
            root.viewState.toggleSelectAllVisible(ViewState.Mac)
        }
        // A local file is not opened from here: a double click only claims the side.
        openAction: item => {
            root.claimFocus()
            if (item.isDirectory)
                root.viewState.browseMac(item.path)
        }
        focusAction: () => root.claimFocus()
        backAction: () => root.viewState.browseMac(root.viewState.macParentPath(root.viewState.macPath))
        refreshAction: () => root.viewState.browseMac(root.viewState.macPath)
        chooseFolderAction: () => root.viewState.chooseMacFolder()
        newFolderAction: () => root.viewState.createMacFolder()
        homeAction: () => root.viewState.browseMac(root.viewState.homePath)

        hasViewMode: true
        viewMode: root.viewState.macViewMode
        onViewModeEdited: mode => root.viewState.macViewMode = mode

        showsItemLocation: false
        focusSearchToken: 0
        showsMacContextMenu: true
        showsOpenContextMenu: false
    }

    PaneBusyIndicator {
        objectName: "macBusyIndicator"
        running: root.viewState.isLoadingMac
    }
}
