import QtQuick
import Ostrel.Ui

// One target of the routing proof: the route's glyph, the target, and its route line.
Item {
    id: root

    property string glyph: "unknown"
    property string line1
    property string line2

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color tone: root.glyph === "direct" ? root.tokens.ok : root.glyph === "proxy" ? "#FF4200" : root.tokens.ink30

    implicitHeight: lines.implicitHeight

    OstrelIcon {
        visible: root.glyph !== "unknown"
        y: 1
        size: 16
        color: root.tone
        name: root.glyph === "direct" ? OstrelIconName.Share : OstrelIconName.Shield
    }
    OstrelLabel {
        visible: root.glyph === "unknown"
        width: 16
        horizontalAlignment: Text.AlignHCenter
        mono: true
        size: 13
        weight: 700
        color: root.tone
        text: "?"
    }
    Column {
        id: lines
        x: 24
        width: parent.width - 24
        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            mono: true
            size: 10
            color: root.tokens.ink72
            text: root.line1
        }
        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            mono: true
            size: 9
            color: root.tone
            text: root.line2
        }
    }
}
