import QtQuick
import Ostrel.Ui

// A live dot, the text and a hairline filling the row.
Item {
    id: root

    property string text
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "network-live-now"
    implicitHeight: 14

    Rectangle {
        id: glow
        x: -3
        anchors.verticalCenter: parent.verticalCenter
        width: 13
        height: 13
        radius: 6.5
        color: Qt.rgba(root.tokens.ok.r, root.tokens.ok.g, root.tokens.ok.b, 0.2)
    }
    Rectangle {
        id: dot
        anchors.centerIn: glow
        width: 7
        height: 7
        radius: 3.5
        color: root.tokens.ok
    }
    OstrelLabel {
        id: label
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        mono: true
        size: 9
        color: root.tokens.ink
        text: root.text
    }
    Rectangle {
        x: label.x + label.implicitWidth + 8
        width: Math.max(0, root.width - x)
        height: 1
        anchors.verticalCenter: parent.verticalCenter
        color: root.tokens.hairline
    }
}
