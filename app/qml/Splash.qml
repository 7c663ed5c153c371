import QtQuick
import Ostrel.Ui

// The first page: a plain dark page with a small spinner, until the router moves on.
Rectangle {
    id: root

    property var page
    property var app

    objectName: "splashPage"
    color: OstrelTokenSets.dark.bg

    Canvas {
        id: spinner

        width: 22
        height: 22
        anchors.centerIn: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.strokeStyle = OstrelTokenSets.dark.ink
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
