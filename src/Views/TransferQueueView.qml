import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellora.Views

// The queue panel under the browser panes. It grows with the queue up to `maximumHeight` and
// scrolls from there; only the rows in view (and a few around them) exist.
Item {
    id: panel
    // The window's state ("state" is taken by Item).
    required property ViewState viewState
    // The tallest the panel may grow, header included.
    property real maximumHeight: Infinity

    readonly property int count: viewState.queue.count

    implicitHeight: content.implicitHeight

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 8

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: qsTr("Transfer Queue")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                objectName: "queueReminder"
                visible: panel.count > 0
                text: qsTr("Copy only — originals are kept")
                font.pointSize: Points.font(10.5)
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
            SymbolButton {
                objectName: "clearQueueButton"
                visible: panel.count > 0
                symbol: "trash"
                cornerRadius: 6
                fillColor: AppTheme.surface
                toolTipText: qsTr("Clear all transfers from the queue")
                onClicked: panel.viewState.clearQueue()
            }
        }

        OutlinedRectangle {
            objectName: "queueEmptyHint"
            Layout.fillWidth: true
            visible: panel.count === 0
            implicitHeight: hint.implicitHeight + 28
            radius: 10

            Text {
                id: hint
                anchors.fill: parent
                anchors.margins: 14
                text: qsTr("Select files and use → or ← to copy between Android and Mac.")
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
        }

        OutlinedRectangle {
            objectName: "queueList"
            Layout.fillWidth: true
            visible: panel.count > 0
            implicitHeight: rows.height
            radius: 10
            clip: true

            ListView {
                id: rows
                objectName: "queueRows"
                width: parent.width
                height: Math.min(contentHeight,
                                 Math.max(0, panel.maximumHeight - header.implicitHeight - content.spacing))
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                model: panel.viewState.queue
                ScrollBar.vertical: ScrollBar {
                    objectName: "queueScrollBar"
                    // A handle large enough to grab, however long the queue.
                    minimumSize: 0.1
                    policy: rows.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                delegate: Column {
                    id: entry
                    required property var model
                    required property int index
                    required property string itemId
                    width: rows.width

                    QueueRowView {
                        objectName: "queueRow"
                        width: parent.width
                        item: entry.model
                        onRemove: panel.viewState.removeQueueItem(entry.itemId)
                    }
                    Divider {
                        objectName: "queueDivider"
                        visible: entry.index < panel.count - 1
                        width: parent.width
                    }
                }
            }
        }
    }
}
