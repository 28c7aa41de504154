import QtQuick
import Pellora.Views

Item {
    // The window's state ("state" is taken by Item).
    property ViewState viewState
}
