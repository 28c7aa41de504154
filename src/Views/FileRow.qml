import QtQuick
import Pellora.Views

// One line of the pane's list: check box, icon, name (and the item's folder for search
// results), size and date, followed by the list's divider.
FileItemView {
    id: row

    readonly property real verticalPadding: showsLocation ? 8 : 7

    height: content.height + 2 * verticalPadding + divider.height
    // The divider belongs to the list, not to the row's clickable rectangle.
    hitArea.anchors.bottomMargin: divider.height

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: divider.height
        color: row.isSelected ? AppTheme.accentSoft : "transparent"
    }

    Row {
        id: content
        x: 12
        y: row.verticalPadding
        width: row.width - 24

        Item {
            id: checkbox
            objectName: "rowCheckbox"
            width: 28
            height: checkboxIcon.height
            anchors.verticalCenter: parent.verticalCenter

            Icon {
                id: checkboxIcon
                objectName: "rowCheckboxIcon"
                name: row.isSelected ? "checkmark.square.fill" : "square"
                size: 13
                weight: "medium"
                color: row.isSelected ? AppTheme.accent : AppTheme.inkTertiary
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.toggle()
                // The double click opens over the whole row; its first click has toggled.
                onDoubleClicked: row.open()
            }
        }

        Row {
            id: nameColumn
            width: content.width - checkbox.width - sizeText.width - dateText.width
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter

            Item {
                width: 16
                height: 13
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    objectName: "rowIcon"
                    anchors.centerIn: parent
                    name: row.isDirectory ? "folder.fill" : FileItemLooks.rowIcon(row.name)
                    color: row.isDirectory ? AppTheme.folderBlue : AppTheme[FileItemLooks.rowTint(row.name)]
                    size: 13
                    weight: "semibold"
                }
            }
            Column {
                width: nameColumn.width - 16 - nameColumn.spacing
                spacing: 1
                anchors.verticalCenter: parent.verticalCenter

                // Leading-aligned whatever the script: a right-to-left name would otherwise sit
                // at the far end of the column, away from its icon.
                Text {
                    objectName: "rowName"
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Points.font(12.5)
                    font.weight: Font.Medium
                    color: AppTheme.ink
                }
                Text {
                    objectName: "rowLocation"
                    visible: row.showsLocation
                    width: parent.width
                    text: row.showsLocation ? FileItemLooks.location(row.path) : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Points.font(10.5)
                    font.weight: Font.Medium
                    color: AppTheme.inkTertiary
                }
            }
        }

        Text {
            id: sizeText
            width: 88
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            text: row.sizeLabel
            textFormat: Text.PlainText
            font.pointSize: Points.font(11.5)
            font.weight: Font.Medium
            color: AppTheme.inkSecondary
        }
        Text {
            id: dateText
            width: 100
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            text: row.modifiedLabel
            textFormat: Text.PlainText
            font.pointSize: Points.font(11.5)
            font.weight: Font.Medium
            color: AppTheme.inkSecondary
        }
    }

    Divider {
        id: divider
        objectName: "rowDivider"
        anchors.bottom: parent.bottom
        x: 40
        width: row.width - 40
    }
}
