import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A button that draws only its label: no bezel and no pressed highlight.
T.AbstractButton {
    id: control
    // The help text shown on hover; empty shows none.
    property string toolTipText

    hoverEnabled: true
    // A click leaves the keyboard focus where it was (in a search field, say); Tab still reaches it.
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    // A disabled label dims, as the platform's plain buttons do.
    opacity: enabled ? 1 : 0.45

    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.text: toolTipText
    ToolTip.delay: 250
}
