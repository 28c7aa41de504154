import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The pane's header: title, path label and the row of tools.
Item {
    id: header
    // The pane whose texts and callbacks the header shows.
    required property Item filePane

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
                text: header.filePane.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                objectName: "pathLabel"
                Layout.fillWidth: true
                text: header.filePane.pathLabel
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
                action: header.filePane.backAction
            }
            PaneTool {
                objectName: "tool.home"
                visible: header.filePane.showsFolderTools
                symbol: "house"
                help: qsTr("Go to Home")
                action: header.filePane.homeAction
            }
            PaneTool {
                objectName: "tool.chooseFolder"
                visible: header.filePane.showsFolderTools
                symbol: "folder"
                help: qsTr("Choose folder")
                action: header.filePane.chooseFolderAction
            }
            PaneTool {
                objectName: "tool.newFolder"
                visible: header.filePane.showsFolderTools
                symbol: "folder.badge.plus"
                help: qsTr("New folder")
                action: header.filePane.newFolderAction
            }
            PaneTool {
                objectName: "tool.refresh"
                symbol: "arrow.clockwise"
                help: qsTr("Refresh")
                action: header.filePane.refreshAction
            }
            PaneTool {
                objectName: "tool.listView"
                symbol: "list.bullet"
                help: qsTr("List view")
                highlighted: header.filePane.hasViewMode && header.filePane.viewMode === ViewState.List
                action: header.filePane.hasViewMode ? function() { header.filePane.viewModeEdited(ViewState.List) } : null
            }
            PaneTool {
                objectName: "tool.gridView"
                symbol: "square.grid.2x2"
                help: qsTr("Grid view")
                highlighted: header.filePane.hasViewMode && header.filePane.viewMode === ViewState.Grid
                action: header.filePane.hasViewMode ? function() { header.filePane.viewModeEdited(ViewState.Grid) } : null
            }
        }
    }
}
