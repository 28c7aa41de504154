import QtQuick
import QtQuick.Layouts
import Pellora.Views

// One entry of the transfer queue. `item` carries the queue model's roles; the remove click is
// handed back through `remove`.
Item {
    id: row
    property var item
    signal remove()

    readonly property int statusKind: item ? item.statusKind : QueueListModel.Waiting
    // A paused entry looks like a running one.
    readonly property bool showsProgress: statusKind === QueueListModel.Transferring
                                          || statusKind === QueueListModel.Paused
    readonly property real fillFraction: showsProgress ? item.fraction
                                                       : statusKind === QueueListModel.Completed ? 1 : 0
    readonly property color fillColor: showsProgress ? AppTheme.progress
                                                     : statusKind === QueueListModel.Completed
                                                       ? AppTheme.success : "transparent"

    implicitHeight: content.implicitHeight + 20

    // Both paths fill their placeholders in one pass, so a "%2" inside a path stays as it is.
    function routeText(source, destination) {
        return qsTr("%1  →  %2").replace(/%([12])/g, (match, n) => n === "1" ? source : destination);
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            Layout.preferredWidth: 22
            implicitHeight: icon.height
            Icon {
                id: icon
                anchors.centerIn: parent
                name: row.item && row.item.isDirectory ? "folder.fill" : "doc.fill"
                color: row.item && row.item.isDirectory ? AppTheme.folderBlue : AppTheme.inkSecondary
                size: 14
                weight: "semibold"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "queueName"
                Layout.fillWidth: true
                text: row.item ? row.item.name : ""
                textFormat: Text.PlainText
                // Leading-aligned whatever the script of the name.
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.pointSize: Points.font(12.5)
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            // Shortened in the middle so both ends of the route stay readable.
            Text {
                objectName: "queueRoute"
                Layout.fillWidth: true
                text: row.item ? row.routeText(row.item.sourcePath, row.item.destinationPath) : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pointSize: Points.font(10.5)
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
            CapsuleBar {
                objectName: "queueProgressBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 5
                fraction: row.fillFraction
                trackColor: AppTheme.stroke
                fillColor: row.fillColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: 110
            spacing: 2

            Text {
                id: progressLabel
                objectName: "queueProgressLabel"
                Layout.fillWidth: true
                text: row.item ? row.item.progressLabel : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.Medium
                color: AppTheme.inkSecondary

                // A failed copy's message is often longer than the row has room for: the whole
                // of it shows on hover when it is cut.
                HoverHandler { id: progressHover }
                PlainToolTip {
                    objectName: "queueProgressToolTip"
                    palette: progressLabel.palette
                    visible: progressHover.hovered && progressLabel.truncated
                    text: progressLabel.text
                }
            }
            Text {
                objectName: "queuePercentLabel"
                Layout.fillWidth: true
                text: row.item ? row.item.percentLabel : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.family: "monospace"
                color: AppTheme.ink
            }
        }

        SymbolButton {
            objectName: "queueRemoveButton"
            symbol: "xmark"
            symbolSize: 10
            symbolWeight: "bold"
            frameSize: 22
            toolTipText: qsTr("Remove this transfer from the queue")
            onClicked: row.remove()
        }
    }
}
