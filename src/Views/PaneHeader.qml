import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The pane's header: title, path label and the row of tools.
Item {
    id: header
    // What the pane hands its header (the pane's own properties of these names; it cannot name
    // its own type here, which would make the two files depend on each other). Callbacks are
    // functions or null.
    required property string title
    required property string pathLabel
    required property bool showsFolderTools
    required property bool hasViewMode
    required property int viewMode
    required property var backAction
    required property var homeAction
    required property var chooseFolderAction
    required property var newFolderAction
    required property var refreshAction
    signal viewModeEdited(int mode)

    implicitHeight: headerRow.implicitHeight + 20

    // Rounded on top only, so that it stays inside the pane's corners.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 10
            radius: 10
            color: AppTheme.canvas
            opacity: 0.65
        }
    }
    RowLayout {
        id: headerRow
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: header.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                objectName: "pathLabel"
                Layout.fillWidth: true
                text: header.pathLabel
                textFormat: Text.PlainText
                // Leading-aligned also for a path of right-to-left folder names.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
        }
        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }
        Row {
            spacing: 8
            PaneTool {
                objectName: "tool.back"
                symbol: "chevron.left"
                help: qsTr("Go back")
                action: header.backAction
            }
            PaneTool {
                objectName: "tool.home"
                visible: header.showsFolderTools
                symbol: "house"
                help: qsTr("Go to Home")
                action: header.homeAction
            }
            PaneTool {
                objectName: "tool.chooseFolder"
                visible: header.showsFolderTools
                symbol: "folder"
                help: qsTr("Choose folder")
                action: header.chooseFolderAction
            }
            PaneTool {
                objectName: "tool.newFolder"
                visible: header.showsFolderTools
                symbol: "folder.badge.plus"
                help: qsTr("New folder")
                action: header.newFolderAction
            }
            PaneTool {
                objectName: "tool.refresh"
                symbol: "arrow.clockwise"
                help: qsTr("Refresh")
                action: header.refreshAction
            }
            PaneTool {
                objectName: "tool.listView"
                symbol: "list.bullet"
                help: qsTr("List view")
                highlighted: header.hasViewMode && header.viewMode === ViewState.List
                action: header.hasViewMode ? function() { header.viewModeEdited(ViewState.List) } : null
            }
            PaneTool {
                objectName: "tool.gridView"
                symbol: "square.grid.2x2"
                help: qsTr("Grid view")
                highlighted: header.hasViewMode && header.viewMode === ViewState.Grid
                action: header.hasViewMode ? function() { header.viewModeEdited(ViewState.Grid) } : null
            }
        }
    }
}
