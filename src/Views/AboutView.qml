import QtQuick
import QtQuick.Controls
import Pellora.Views

// The About sheet's content; `dismissed` asks the presenter to close it.
Rectangle {
    id: sheet
    signal dismissed()

    implicitWidth: 340
    implicitHeight: stack.implicitHeight
    color: AppTheme.surface
    focus: true
    // Its host need not pass the keyboard focus on (a popup's loader does not), so the sheet
    // takes it, and Return reaches it.
    Component.onCompleted: forceActiveFocus()
    // Return is the sheet's default action, whichever of its controls has focus.
    Keys.onReturnPressed: sheet.dismissed()
    Keys.onEnterPressed: sheet.dismissed()

    // A button drawn like a hyperlink.
    component LinkButton: AbstractButton {
        id: link
        property string help
        focusPolicy: Qt.TabFocus
        contentItem: Text {
            text: link.text
            font: link.font
            color: AppTheme.accent
            textFormat: Text.PlainText
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        ToolTip.visible: hovered
        ToolTip.delay: 250
        ToolTip.text: help
    }

    Column {
        id: stack
        width: 340
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        Column {
            id: content
            width: parent.width
            spacing: 18
            leftPadding: 28
            rightPadding: 28
            topPadding: 28
            bottomPadding: 22
            readonly property real innerWidth: width - leftPadding - rightPadding

            Image {
                objectName: "aboutIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 52
                sourceSize: Qt.size(104, 104)
                fillMode: Image.PreserveAspectFit
                smooth: true
                source: "qrc:/pellora/PelloraIcon.svg"
            }
            Text {
                objectName: "aboutTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, content.innerWidth)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "Pellora (" + AboutInfo.shortVersion() + ")"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: AppTheme.ink
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: content.innerWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Transfer files between Mac and Android")
                font.pixelSize: 13
                font.weight: Font.Medium
                color: AppTheme.inkSecondary
            }
            LinkButton {
                objectName: "aboutWebsite"
                anchors.horizontalCenter: parent.horizontalCenter
                text: AboutInfo.siteDomain
                help: qsTr("Open ") + AboutInfo.siteDomain
                font.pixelSize: 12
                font.weight: Font.Medium
                onClicked: AboutInfo.openWebsite()
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: content.innerWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Connect your phone with USB debugging on.")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: AppTheme.inkTertiary
            }
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                topPadding: 2

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Found a bug or have an idea?")
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: AppTheme.inkTertiary
                }
                LinkButton {
                    objectName: "aboutFeedback"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Send Feedback")
                    help: qsTr("Email feedback about Pellora")
                    onClicked: AboutInfo.openFeedbackMail()
                }
            }
            Text {
                objectName: "aboutCopyright"
                anchors.horizontalCenter: parent.horizontalCenter
                width: content.innerWidth
                topPadding: 4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: AboutInfo.copyright()
                font.pixelSize: 11
                color: AppTheme.inkTertiary
            }
        }
        Divider {
            width: parent.width
        }
        Item {
            width: parent.width
            height: closeButton.implicitHeight + 28

            Button {
                id: closeButton
                objectName: "aboutClose"
                anchors.centerIn: parent
                text: qsTr("Close")
                onClicked: sheet.dismissed()
                ToolTip.visible: hovered
                ToolTip.delay: 250
                ToolTip.text: qsTr("Close About")
            }
        }
    }
}
