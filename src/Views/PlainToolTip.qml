import QtQuick
import QtQuick.Controls

// A tooltip for a text from the data: drawn as it is, never as markup, after the window's
// tooltip delay. A popup keeps the palette it was made with: its user binds it to its item's, so
// that it follows the scheme.
ToolTip {
    id: tip
    delay: 250

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: tip.font
        color: tip.palette.toolTipText
    }
}
