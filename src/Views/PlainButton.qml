import QtQuick
import QtQuick.Controls

// A button that draws only what is put into it: no bezel, no pressed look; its user sizes it.
// Without `clickable` it lets clicks pass to what lies beneath but still shows its tooltip.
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
