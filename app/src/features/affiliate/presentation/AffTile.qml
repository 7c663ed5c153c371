import QtQuick
import Ostrel.Ui

// A value over an upper-case label, in a bordered box.
Rectangle {
    id: root

    property string label
    property string value
    property color valueColor: OstrelTheme.tokens.ink
    property real valueSize: 19

    height: column.implicitHeight + 28
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 28
        spacing: 6

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            size: root.valueSize
            weight: 700
            color: root.valueColor
            text: root.value
        }

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 8.5
            letter: 0.16
            color: OstrelTheme.tokens.ink50
            text: root.label.toUpperCase()
        }
    }
}
