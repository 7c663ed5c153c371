import QtQuick
import Ostrel.Ui

// The band above the first destination seen earlier in the month.
Rectangle {
    id: root

    property string text
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    height: visible ? 26 : 0
    color: Qt.rgba(root.tokens.bg.r, root.tokens.bg.g, root.tokens.bg.b, 0.35)
    OstrelLabel {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        mono: true
        size: 8.5
        color: root.tokens.ink50
        text: root.text
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
}
