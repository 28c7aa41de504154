import QtQuick
import Pellora.Views

// The small circular activity indicator shown while something loads.
Item {
    id: spinner
    property color color: AppTheme.inkSecondary

    implicitWidth: 10
    implicitHeight: 10

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const lineWidth = Math.max(1.5, width / 7);
            ctx.lineWidth = lineWidth;
            ctx.lineCap = "round";
            ctx.strokeStyle = spinner.color;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - lineWidth) / 2, 0, Math.PI * 1.5);
            ctx.stroke();
        }
        Connections {
            target: spinner
            function onColorChanged() { arc.requestPaint(); }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
