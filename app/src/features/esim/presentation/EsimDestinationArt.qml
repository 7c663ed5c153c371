import QtQuick
import Ostrel.Ui
import Ostrel.Esim

// The painted scene of a destination with its name top left and the network caption bottom
// right, at 334 : 150.
Rectangle {
    id: root

    property string artKey
    property var shapes: []
    property bool accentLandmark: false
    property real skew: 0
    property string title
    property string tag

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    height: width * 150 / 334
    color: "transparent"
    border.width: 1
    border.color: tokens.hairline
    clip: true

    EsimScenePainter {
        objectName: root.artKey
        anchors.fill: parent
        anchors.margins: 1
        shapes: root.shapes
        accentLandmark: root.accentLandmark
        skew: root.skew
        surface: root.tokens.surface
        surface2: root.tokens.surface2
        ink: root.tokens.ink
        muted: root.tokens.ink50
        accent: root.tokens.accent
        success: root.tokens.ok
    }

    Text {
        x: 12
        y: 10
        text: root.title.toUpperCase()
        textFormat: Text.PlainText
        color: root.tokens.ink72
        font: OstrelText.mono(9, 0.16)
    }

    Text {
        visible: root.tag.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        text: root.tag
        textFormat: Text.PlainText
        color: root.tokens.ink72
        font: OstrelText.mono(9, 0.1)
    }
}
