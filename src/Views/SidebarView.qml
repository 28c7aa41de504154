import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellora.Views

// The left column: the device card, then the phone's storage shortcuts. Everything shown is
// derived from the window's state; the view keeps nothing of its own.
Rectangle {
    id: sidebar
    // The window's state ("state" is taken by Item).
    required property ViewState viewState

    readonly property bool connected: viewState.deviceIsConnected
    readonly property bool refreshing: viewState.isRefreshingDevice
    // Figures from a phone that reports no total are unusable.
    readonly property bool hasStorage: connected && viewState.deviceTotalBytes >= 1
    // The connection, not the refresh, picks the colour: "Checking…" keeps the last known one.
    readonly property color statusColor: connected ? AppTheme.success : AppTheme.danger

    color: AppTheme.sidebar

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OutlinedRectangle {
            id: deviceCard
            objectName: "deviceCard"
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: cardContent.implicitHeight + 24
            radius: 12

            ColumnLayout {
                id: cardContent
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Canvas {
                        id: deviceTile
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        onPaint: {
                            const ctx = getContext("2d");
                            ctx.reset();
                            const fill = ctx.createLinearGradient(0, 0, width, height);
                            fill.addColorStop(0, Qt.rgba(0.18, 0.20, 0.24, 1));
                            fill.addColorStop(1, Qt.rgba(0.10, 0.12, 0.15, 1));
                            ctx.fillStyle = fill;
                            ctx.beginPath();
                            ctx.roundedRect(0, 0, width, height, 10, 10);
                            ctx.fill();
                        }

                        Icon {
                            anchors.centerIn: parent
                            name: "iphone"
                            size: 15
                            weight: "medium"
                            color: "white"
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3

                        Text {
                            objectName: "deviceTitle"
                            Layout.fillWidth: true
                            text: sidebar.connected ? sidebar.viewState.deviceId : qsTr("No device")
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pointSize: Points.font(12.5)
                            font.weight: Font.DemiBold
                            font.family: "monospace"
                            color: AppTheme.ink
                        }

                        RowLayout {
                            spacing: 5

                            MiniSpinner {
                                objectName: "deviceSpinner"
                                visible: sidebar.refreshing
                            }
                            Rectangle {
                                objectName: "deviceStatusDot"
                                visible: !sidebar.refreshing
                                Layout.preferredWidth: 7
                                Layout.preferredHeight: 7
                                radius: 3.5
                                color: sidebar.statusColor
                            }
                            Text {
                                objectName: "deviceStatusText"
                                text: sidebar.refreshing ? qsTr("Checking…")
                                                         : sidebar.connected ? qsTr("Connected")
                                                                             : qsTr("Disconnected")
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: sidebar.statusColor
                            }
                        }
                    }

                    SymbolButton {
                        objectName: "refreshButton"
                        symbol: "arrow.clockwise"
                        enabled: !sidebar.refreshing
                        toolTipText: qsTr("Refresh connected Android device")
                        onClicked: sidebar.viewState.refreshDevice(true)
                    }
                }

                Text {
                    objectName: "deviceStatusMessage"
                    Layout.fillWidth: true
                    visible: sidebar.viewState.hasDeviceStatusMessage
                             && !sidebar.connected
                    text: sidebar.viewState.deviceStatusMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pointSize: Points.font(10.5)
                    font.weight: Font.Medium
                    color: AppTheme.inkTertiary
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5

                    CapsuleBar {
                        objectName: "storageBar"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 6
                        fraction: sidebar.hasStorage
                                  ? Math.min(sidebar.viewState.deviceUsedBytes / sidebar.viewState.deviceTotalBytes, 1)
                                  : 0
                        trackColor: AppTheme.strokeStrong
                        fillColor: sidebar.connected ? AppTheme.accent : AppTheme.strokeStrong
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Text {
                            objectName: "storageLabel"
                            text: sidebar.hasStorage
                                  ? sidebar.viewState.formatByteCount(sidebar.viewState.deviceUsedBytes) + " / "
                                    + sidebar.viewState.formatByteCount(sidebar.viewState.deviceTotalBytes)
                                  : "— / —"
                            font.pointSize: Points.font(10.5)
                            font.weight: Font.Medium
                            color: AppTheme.inkTertiary
                        }
                        // Takes the rest of the row so a long model name truncates at the right end.
                        Text {
                            objectName: "modelLabel"
                            Layout.fillWidth: true
                            visible: sidebar.connected && sidebar.viewState.deviceName.length > 0
                            text: sidebar.viewState.deviceName
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignRight
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pointSize: Points.font(10.5)
                            font.weight: Font.Medium
                            color: AppTheme.inkTertiary
                        }
                    }
                }
            }
        }

        Text {
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 6
            text: qsTr("ANDROID STORAGE")
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 0.6
            color: AppTheme.inkTertiary
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: shortcutList.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            Column {
                id: shortcutList
                x: 8
                width: parent.width - 16
                spacing: 2

                Repeater {
                    model: sidebar.viewState.shortcuts

                    PlainButton {
                        id: row
                        required property var modelData
                        readonly property string shortcutId: modelData.id
                        readonly property bool selected: sidebar.viewState.selectedShortcutID === modelData.id

                        objectName: "shortcutRow"
                        width: shortcutList.width
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 7
                        bottomPadding: 7
                        toolTipText: qsTr("Browse %1").arg(modelData.title)

                        background: Rectangle {
                            radius: 8
                            color: row.selected ? AppTheme.accentSoft : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 10

                            Item {
                                Layout.preferredWidth: 18
                                implicitHeight: symbol.height
                                Icon {
                                    id: symbol
                                    anchors.centerIn: parent
                                    name: row.modelData.systemImage
                                    size: 13
                                    weight: "semibold"
                                    color: AppTheme.folderBlue
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: AppTheme.ink
                            }
                            MiniSpinner {
                                objectName: "shortcutSpinner"
                                visible: row.selected && sidebar.viewState.isLoadingAndroid
                            }
                        }

                        // The highlight moves before the listing starts.
                        onClicked: {
                            sidebar.viewState.selectedShortcutID = modelData.id;
                            sidebar.viewState.browseAndroid(modelData.path);
                        }
                    }
                }
            }
        }
    }
}
