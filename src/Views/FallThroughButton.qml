import QtQuick
import QtQuick.Controls

// A plain button for pane tools: draws only what is put into it, its user sizes it. Unlike
// PlainButton, a tool that is not `clickable` keeps its tooltip and lets the click fall through to
// the pane (which takes it as a click into the pane).
Item {
    id: button

    property string help
    property bool clickable: true
    signal clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: button.clickable ? Qt.LeftButton : Qt.NoButton
        onClicked: button.clicked()
    }

    ToolTip.visible: button.help.length > 0 && area.containsMouse
    ToolTip.text: button.help
    ToolTip.delay: 250
}
