pragma Singleton
import QtQuick

// Font sizes that fall between whole pixels (9.5, 10.5, 11.5, 12.5): Qt takes
// only whole pixel sizes, so those are given as the screen's type points instead.
QtObject {
    // Qt turns type points into pixels by the primary screen's logical dots per inch.
    readonly property real pointsPerPixel: 72 / (Qt.application.screens[0].logicalPixelDensity * 25.4)

    function font(pixels) {
        return pixels * pointsPerPixel;
    }
}
