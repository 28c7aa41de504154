import QtQuick
import Pellora.Views

// One tile of the pane's grid: a rounded tile with the icon and a check badge, the name under
// it, and the size (or, for search results, the item's folder).
FileItemView {
    id: cell

    // The grid's rows are as tall as a tile with a two-line name; a shorter tile sits centred
    // in its row, and only the tile and its caption take the clicks.
    hitArea.anchors.fill: content

    Column {
        id: content
        width: cell.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Item {
            width: parent.width
            height: 72

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: cell.isSelected ? AppTheme.accentSoft : AppTheme.canvas
                border.width: 1
                border.color: cell.isSelected
                              ? Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.45)
                              : AppTheme.stroke
            }
            Icon {
                objectName: "cellIcon"
                anchors.centerIn: parent
                name: cell.isDirectory ? "folder.fill" : FileItemLooks.gridIcon(cell.name)
                color: cell.isDirectory ? AppTheme.folderBlue : AppTheme[FileItemLooks.gridTint(cell.name)]
                size: 28
                weight: "semibold"
            }
            Item {
                objectName: "cellBadge"
                anchors.top: parent.top
                anchors.right: parent.right
                width: 14 + 12
                height: 14 + 12

                Icon {
                    objectName: "cellBadgeIcon"
                    anchors.centerIn: parent
                    name: cell.isSelected ? "checkmark.circle.fill" : "circle"
                    size: 14
                    weight: "semibold"
                    color: cell.isSelected ? AppTheme.accent : AppTheme.inkTertiary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: cell.toggle()
                    // The double click opens over the whole cell; its first click has toggled.
                    onDoubleClicked: cell.open()
                }
            }
        }

        Column {
            width: parent.width
            spacing: 2

            Text {
                objectName: "cellName"
                width: parent.width
                text: cell.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                objectName: "cellDetail"
                width: parent.width
                text: cell.showsLocation ? FileItemLooks.location(cell.path) : cell.sizeLabel
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Points.font(9.5)
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
        }
    }
}
