import QtQuick
import QtQuick.Layouts
import Pellora.Views

// The queue panel under the browser panes. It does not scroll: it grows with the queue.
Item {
    id: panel
    // The window's state ("state" is taken by Item).
    property ViewState viewState

    readonly property int count: viewState ? viewState.queue.count : 0

    implicitHeight: content.implicitHeight

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 8

        RowLayout {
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
            implicitHeight: rows.implicitHeight
            radius: 10
            clip: true

            Column {
                id: rows
                width: parent.width

                Repeater {
                    model: panel.viewState ? panel.viewState.queue : null

                    Column {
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
}
