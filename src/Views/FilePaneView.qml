import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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

    // ---- Derived values, read afresh wherever they are used ----------------------------------

    readonly property int itemCount: items ? items.count : 0
    readonly property int selectAllState: items ? items.selectAllState : ViewState.SelectNone
    readonly property bool selectAllEnabled: toggleSelectAllAction !== null && itemCount > 0
    readonly property string searchPlaceholder: hasSearchScope && searchScope === ViewState.Everywhere
                                                ? qsTr("Search entire device") : qsTr("Search this folder")
    readonly property bool showsGrid: hasViewMode && viewMode === ViewState.Grid
    readonly property bool showsFolderTools: homeAction !== null || chooseFolderAction !== null
                                             || newFolderAction !== null

    // ---- What the item views and controls call --------------------------------------------

    function selectItem(item) {
        if (selectAction)
            selectAction(item)
        else if (toggleAction)
            toggleAction(item)
    }
    function toggleItem(item) {
        if (toggleAction)
            toggleAction(item)
    }
    function openItem(item) {
        if (openAction)
            openAction(item)
    }
    function focusPane() {
        if (focusAction)
            focusAction()
    }
    function toggleSelectAll() {
        focusPane()
        if (toggleSelectAllAction)
            toggleSelectAllAction()
    }
    function clearSearch() {
        if (clearSearchAction)
            clearSearchAction()
        else
            searchTextEdited("")
    }

    QtObject {
        id: internal
        // The token's value at the first display does not move the focus; only later changes do.
        property bool shown: false
    }
    Component.onCompleted: internal.shown = true
    onFocusSearchTokenChanged: {
        if (internal.shown && hasSearchText)
            searchField.forceActiveFocus()
    }

    component SelectAllCheckbox: FallThroughButton {
        required property int selectAllState
        required property bool selectAllEnabled

        objectName: "selectAll"
        width: 13
        height: 13
        clickable: selectAllEnabled
        help: selectAllState === ViewState.SelectAllItems ? qsTr("Deselect all") : qsTr("Select all")

        Icon {
            objectName: "selectAllIcon"
            anchors.centerIn: parent
            name: parent.selectAllState === ViewState.SelectAllItems ? "checkmark.square.fill"
                  : parent.selectAllState === ViewState.SelectPartial ? "minus.square.fill" : "square"
            size: 13
            weight: "medium"
            color: parent.selectAllEnabled && parent.selectAllState !== ViewState.SelectNone
                   ? AppTheme.accent : AppTheme.inkTertiary
            opacity: parent.selectAllEnabled ? 1 : 0.45
        }
    }

    component HeaderText: Text {
        font.pointSize: Points.font(10.5)
        font.weight: Font.DemiBold
        color: AppTheme.inkTertiary
    }

    // ---- The pane -----------------------------------------------------------------------------

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: AppTheme.surface
    }
    // Clicks that no control inside the pane takes.
    MouseArea {
        anchors.fill: parent
        onClicked: pane.focusPane()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PaneHeader {
            title: pane.title
            pathLabel: pane.pathLabel
            showsFolderTools: pane.showsFolderTools
            hasViewMode: pane.hasViewMode
            viewMode: pane.viewMode
            backAction: pane.backAction
            homeAction: pane.homeAction
            chooseFolderAction: pane.chooseFolderAction
            newFolderAction: pane.newFolderAction
            refreshAction: pane.refreshAction
            onViewModeEdited: mode => pane.viewModeEdited(mode)
            Layout.fillWidth: true
        }

        // Search row
        Rectangle {
            id: searchBar
            objectName: "searchRow"
            visible: pane.hasSearchText
            Layout.fillWidth: true
            implicitHeight: searchRow.implicitHeight + 16
            color: AppTheme.surface

            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 8

                Icon {
                    name: "magnifyingglass"
                    size: 12
                    weight: "semibold"
                    color: AppTheme.inkTertiary
                }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    placeholderText: pane.searchPlaceholder
                    text: pane.searchText
                    onTextEdited: pane.searchTextEdited(text)
                    font.pointSize: Points.font(12.5)
                    font.weight: Font.Medium
                    color: AppTheme.ink
                }
                ComboBox {
                    objectName: "scopePicker"
                    // Its list is a popup in the window's overlay, made once: give it the scheme.
                    popup.palette: palette
                    visible: pane.hasSearchScope
                    Accessible.name: qsTr("Scope")
                    model: [qsTr("This folder"), qsTr("Everywhere")]
                    currentIndex: pane.searchScope === ViewState.Everywhere ? 1 : 0
                    onActivated: index => pane.searchScopeEdited(index === 1 ? ViewState.Everywhere
                                                                             : ViewState.ThisFolder)
                }
                FallThroughButton {
                    objectName: "clearSearch"
                    visible: pane.searchText.length > 0
                    implicitWidth: 12
                    implicitHeight: 12
                    help: qsTr("Clear search")
                    onClicked: pane.clearSearch()
                    Icon {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        size: 12
                        weight: "semibold"
                        color: AppTheme.inkTertiary
                    }
                }
            }
            Divider {
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }

        // Column headers (list) or the select-all bar (grid, only with a select-all action)
        Loader {
            Layout.fillWidth: true
            sourceComponent: !pane.showsGrid ? columnHeaders
                             : pane.toggleSelectAllAction !== null ? gridSelectAllBar : null
        }

        // Item area
        Loader {
            id: itemArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: pane.showsGrid ? itemGrid : itemList
        }

        // Footer
        Item {
            Layout.fillWidth: true
            implicitHeight: footerRow.implicitHeight + 16

            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    y: -10
                    width: parent.width
                    height: parent.height + 10
                    radius: 10
                    color: AppTheme.canvas
                    opacity: 0.55
                }
            }
            // Each text keeps its natural width while both fit; otherwise they share the row
            // and wrap.
            Item {
                id: footerRow
                readonly property real available: width - 8
                readonly property real leadingWidth: Math.min(leadingMetrics.advanceWidth,
                                                              Math.max(available / 2, available - trailingMetrics.advanceWidth))
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                implicitHeight: Math.max(footerLeadingText.implicitHeight, footerTrailingText.implicitHeight)

                Text {
                    id: footerLeadingText
                    objectName: "footerLeading"
                    width: Math.ceil(footerRow.leadingWidth)
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.footerLeading
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: leadingMetrics.font
                    color: AppTheme.inkSecondary
                }
                Text {
                    id: footerTrailingText
                    objectName: "footerTrailing"
                    width: Math.ceil(Math.min(trailingMetrics.advanceWidth, footerRow.available - footerRow.leadingWidth))
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: pane.footerTrailing
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: leadingMetrics.font
                    color: AppTheme.inkSecondary
                }
                TextMetrics {
                    id: leadingMetrics
                    text: pane.footerLeading
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
                TextMetrics {
                    id: trailingMetrics
                    text: pane.footerTrailing
                    font: leadingMetrics.font
                }
            }
            Divider {
                anchors.top: parent.top
                width: parent.width
            }
        }
    }

    // Drawn over the content so that its edge stays clean.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: AppTheme.paneStroke
    }

    // A press anywhere in the pane but its search row (a row, a tile, the empty area, the bars)
    // takes the keyboard focus from the search field, as a press into a list does on the desktop,
    // so that the window's keys act on the items again. The press goes on to what lies under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            mouse.accepted = false
            const inSearchRow = searchBar.visible && mouse.y >= searchBar.y
                                && mouse.y < searchBar.y + searchBar.height
            if (!inSearchRow)
                pane.forceActiveFocus(Qt.MouseFocusReason)
        }
    }

    Component {
        id: columnHeaders
        Item {
            objectName: "columnHeaders"
            implicitHeight: headerColumns.implicitHeight + 12 + divider.height

            Row {
                id: headerColumns
                x: 12
                y: 6
                width: parent.width - 24

                Item {
                    width: 28
                    height: Math.max(checkbox.height, nameHeader.implicitHeight)
                    SelectAllCheckbox {
                        id: checkbox
                        anchors.verticalCenter: parent.verticalCenter
                        selectAllState: pane.selectAllState
                        selectAllEnabled: pane.selectAllEnabled
                        onClicked: pane.toggleSelectAll()
                    }
                }
                HeaderText {
                    id: nameHeader
                    objectName: "nameHeader"
                    width: headerColumns.width - 28 - 88 - 100
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: pane.showsItemLocation ? qsTr("Name / Location") : qsTr("Name")
                }
                HeaderText {
                    width: 88
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: qsTr("Size")
                }
                HeaderText {
                    width: 100
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: qsTr("Modified")
                }
            }
            Divider {
                id: divider
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }
    }

    Component {
        id: gridSelectAllBar
        Item {
            objectName: "gridSelectAllBar"
            implicitHeight: barRow.implicitHeight + 12 + divider.height

            Row {
                id: barRow
                x: 12
                y: 6
                spacing: 8
                SelectAllCheckbox {
                    anchors.verticalCenter: parent.verticalCenter
                    selectAllState: pane.selectAllState
                    selectAllEnabled: pane.selectAllEnabled
                    onClicked: pane.toggleSelectAll()
                }
                HeaderText {
                    objectName: "gridSelectAllText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.selectAllState === ViewState.SelectAllItems ? qsTr("Deselect all")
                                                                           : qsTr("Select all")
                }
            }
            Divider {
                id: divider
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }
    }

    // Rows and tiles are made only near the visible part; nothing in the item area animates.
    Component {
        id: itemList
        ListView {
            id: list
            objectName: "itemList"
            clip: true
            model: pane.items
            boundsBehavior: Flickable.StopAtBounds
            highlightFollowsCurrentItem: false
            // A reload after every copy of a queue moves rows in and out of view: they are handed
            // on rather than made anew.
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

            delegate: FileRow {
                objectName: "fileRow"
                width: ListView.view.width
                ListView.onPooled: pooled()
                ListView.onReused: reused()
                showsLocation: pane.showsItemLocation
                showsMacContextMenu: pane.showsMacContextMenu
                showsOpenContextMenu: pane.showsOpenContextMenu
                onToggle: pane.toggleItem(asItem())
                onSelect: pane.selectItem(asItem())
                onOpen: pane.openItem(asItem())
            }

            EmptyAreaClicks {
                view: list
                onClicked: pane.focusPane()
            }
        }
    }

    Component {
        id: itemGrid
        GridView {
            id: grid
            objectName: "itemGrid"

            readonly property real available: width - 24
            readonly property int columns: Math.max(1, Math.floor((available + 10) / (96 + 10)))
            readonly property real columnWidth: Math.max(96, Math.min(120, (available - (columns - 1) * 10) / columns))
            readonly property real usedWidth: columns * columnWidth + (columns - 1) * 10

            clip: true
            model: pane.items
            boundsBehavior: Flickable.StopAtBounds
            highlightFollowsCurrentItem: false
            // Only a left margin: the view counts its columns from its width, so a right margin
            // would cost a column. The cell's right 10 points are the spacing.
            leftMargin: 12 + Math.max(0, available - usedWidth) / 2
            topMargin: 12
            bottomMargin: 12
            cellWidth: columnWidth + 10
            cellHeight: cellMetrics.cellHeight + 10
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

            delegate: FileGridCell {
                objectName: "fileGridCell"
                width: grid.columnWidth
                height: cellMetrics.cellHeight
                showsLocation: pane.showsItemLocation
                showsMacContextMenu: pane.showsMacContextMenu
                showsOpenContextMenu: pane.showsOpenContextMenu
                onToggle: pane.toggleItem(asItem())
                onSelect: pane.selectItem(asItem())
                onOpen: pane.openItem(asItem())
            }

            EmptyAreaClicks {
                view: grid
                onClicked: pane.focusPane()
            }
        }
    }

    // Every tile is as tall as one with a two-line name.
    QtObject {
        id: cellMetrics
        readonly property real cellHeight: 72 + 6 + 2 * nameMetrics.height + 2 + detailMetrics.height
    }
    FontMetrics {
        id: nameMetrics
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    FontMetrics {
        id: detailMetrics
        font.pointSize: Points.font(9.5)
        font.weight: Font.Medium
    }

    // A click on the scroll area between or below the items reaches the pane. It lies in the
    // view's content under the items, kept over the visible part.
    component EmptyAreaClicks: MouseArea {
        required property Flickable view
        parent: view.contentItem
        x: view.contentX
        y: view.contentY
        width: view.width
        height: view.height
        z: -1
    }
}
