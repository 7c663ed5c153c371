import QtQuick
import Ostrel.Ui
import Ostrel.Network

// Labelled values side by side: the first word large in the cell's colour, the rest small.
Rectangle {
    id: root

    // {label, value, color (RGB or a token's name)}
    property var cells: []
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    function tone(name) { return name.startsWith("#") ? name : root.tokens[name] }

    implicitHeight: 72
    radius: 12
    color: root.tokens.surface
    border.width: 1
    border.color: root.tokens.hairline

    Row {
        x: 14
        y: 12
        width: parent.width - 28
        spacing: 14
        Repeater {
            model: root.cells
            delegate: Column {
                required property var modelData
                readonly property var parts: NetworkUi.summaryParts(modelData.value)
                objectName: "summary-" + modelData.label
                width: (root.width - 28 - 14 * (root.cells.length - 1)) / root.cells.length
                spacing: 4
                clip: true
                OstrelLabel { mono: true; size: 10; weight: 500; letter: 0.16; color: root.tokens.ink50; text: modelData.label }
                Row {
                    spacing: 0
                    OstrelLabel { objectName: "head"; size: 22; weight: 700; color: root.tone(modelData.color); text: parts.head }
                    OstrelLabel {
                        visible: parts.rest !== ""
                        anchors.baseline: parent.children[0].baseline
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: " " + parts.rest
                    }
                }
            }
        }
    }
}
