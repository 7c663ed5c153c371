import QtQuick
import Ostrel.Ui

// One count of the routing proof: its label and "n/total" in the route's colour.
Rectangle {
    id: root

    property string label
    property string value
    property color tone

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: cell.implicitHeight + 20
    color: root.tokens.surface

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.08)
    }
    Column {
        id: cell
        x: 12
        y: 10
        OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.label }
        Item { width: 1; height: 5 }
        OstrelLabel { mono: true; size: 18; weight: 700; color: root.tone; text: root.value }
    }
}
