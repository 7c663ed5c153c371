import QtQuick
import QtQuick.Shapes
import Ostrel.Ui

// A small circular progress spinner.
Item {
    id: root

    property color color: OstrelTheme.tokens.ink50
    property real strokeWidth: 2

    implicitWidth: 22
    implicitHeight: 22

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - root.strokeWidth / 2
                radiusY: root.height / 2 - root.strokeWidth / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
