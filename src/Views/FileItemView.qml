import QtQuick
import QtQuick.Controls
import Pellora.Views

// What a list row and a grid tile share: the item's fields from the pane's model, the pane's
// flags, and the outer behaviour — a click selects, a double click opens, a right click shows
// the context menu. The check control of a view calls `toggle` and nothing else.
Item {
    id: view

    required property string itemId
    required property string name
    required property string path
    required property bool isDirectory
    required property bool hasSize
    required property double sizeBytes
    required property string sizeLabel
    required property string modifiedLabel
    required property bool isSelected

    property bool showsLocation: false
    property bool showsMacContextMenu: false
    property bool showsOpenContextMenu: false

    signal toggle()
    signal select()
    signal open()

    // The whole view takes the clicks unless its user narrows this.
    property alias hitArea: area

    // The item as the pane hands it to its callbacks.
    function asItem() {
        return {
            itemId: itemId, name: name, path: path, isDirectory: isDirectory, hasSize: hasSize,
            sizeBytes: sizeBytes, sizeLabel: sizeLabel, modifiedLabel: modifiedLabel,
            isSelected: isSelected
        }
    }

    function showContextMenu() {
        const menu = showsMacContextMenu ? macMenu : showsOpenContextMenu ? openMenu : null
        if (!menu)
            return
        const shown = menu.createObject(view)
        shown.closed.connect(shown.destroy)
        shown.popup()
        internal.menu = shown
    }
    // A list that reuses its rows keeps this one aside until it shows another item with it: hidden
    // meanwhile, and a menu it opened for the item before must not act on the next.
    function pooled() {
        visible = false
        if (internal.menu)
            internal.menu.close()
    }
    function reused() {
        visible = true
    }
    QtObject {
        id: internal
        property Menu menu: null
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            if (mouse.button === Qt.RightButton)
                view.showContextMenu()
        }
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                view.select()
        }
        // The first click of a double click has already selected.
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                view.open()
        }
    }

    Component {
        id: macMenu
        Menu {
            objectName: "contextMenu"
            palette: view.palette
            MenuItem {
                text: qsTr("Open")
                // A folder is browsed into; a file goes to its default application.
                onTriggered: view.isDirectory ? view.open() : MacFileActions.open(view.path)
            }
            MenuItem {
                text: qsTr("Reveal in Finder")
                onTriggered: MacFileActions.revealInFinder(view.path)
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Copy Path")
                onTriggered: MacFileActions.copyPath(view.path)
            }
        }
    }
    Component {
        id: openMenu
        Menu {
            objectName: "contextMenu"
            palette: view.palette
            MenuItem {
                text: qsTr("Open")
                onTriggered: view.open()
            }
        }
    }
}
