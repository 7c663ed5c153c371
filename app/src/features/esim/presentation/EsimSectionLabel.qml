import QtQuick
import Ostrel.Ui

// A section's label, upper-cased, with its count on the right.
Item {
    id: root

    property string label
    property int count: 0
    property real topGap: 0

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    width: parent ? parent.width : 0
    height: root.topGap + labelText.implicitHeight + 8

    Text {
        id: labelText
        y: root.topGap
        width: parent.width - countText.implicitWidth - 8
        text: root.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: root.tokens.ink50
        font: OstrelText.mono(10, 0.14)
    }

    Text {
        id: countText
        y: root.topGap
        anchors.right: parent.right
        text: String(root.count)
        textFormat: Text.PlainText
        color: root.tokens.ink50
        font: OstrelText.mono(10, 0.14)
    }
}
