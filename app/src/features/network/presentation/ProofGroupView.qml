import QtQuick
import Ostrel.Ui

// A group of routing proof rows under its title.
Column {
    id: root

    property string title
    property var rows: []

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    OstrelLabel { mono: true; size: 10; weight: 700; color: root.tokens.ink50; text: root.title }
    Item { width: 1; height: 7 }
    Column {
        width: parent.width
        spacing: 6
        Repeater {
            model: root.rows
            delegate: ProofRow {
                required property var modelData
                width: root.width
                glyph: modelData.glyph
                line1: modelData.line1
                line2: modelData.line2
            }
        }
    }
}
