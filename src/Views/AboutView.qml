import QtQuick
import Pellora.Views

// The About sheet's content; `dismissed` asks the presenter to close it.
Item {
    signal dismissed()
}
