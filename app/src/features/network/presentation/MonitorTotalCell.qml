import QtQuick
import Ostrel.Ui

// One cell of the totals strip: label, large value, unit or sub-label.
Rectangle {
    id: root

    property string label
    property string value
    property string unit
    property color valueColor
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + 20
    color: root.tokens.surface

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 2
        OstrelLabel { mono: true; size: 8; color: root.tokens.ink50; text: root.label.toUpperCase() }
        OstrelLabel {
            objectName: "value"
            width: parent.width
            size: 22
            weight: 500
            maximumLineCount: 1
            elide: Text.ElideRight
            color: root.valueColor
            text: root.value
        }
        OstrelLabel {
            objectName: "unit"
            width: parent.width
            mono: true
            size: 8
            elide: Text.ElideRight
            color: root.tokens.ink50
            text: root.unit.toUpperCase()
        }
    }
}
