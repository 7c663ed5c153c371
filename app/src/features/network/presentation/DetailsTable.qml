import QtQuick
import Ostrel.Ui

// Label and value rows in a bordered box: the label two fifths, the value three fifths.
Rectangle {
    id: root

    // {label, value}
    property var rows: []
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + 2
    radius: 12
    color: root.tokens.surface
    border.width: 1
    border.color: root.tokens.hairline

    Column {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
        Repeater {
            model: root.rows
            delegate: Item {
                required property var modelData
                required property int index
                objectName: "detail-" + modelData.label
                width: column.width
                height: 38
                OstrelLabel {
                    x: 14
                    width: (parent.width - 28) * 0.4
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 9
                    letter: 0.14
                    color: root.tokens.ink50
                    text: modelData.label
                }
                OstrelLabel {
                    objectName: "value"
                    x: 14 + (parent.width - 28) * 0.4
                    width: (parent.width - 28) * 0.6
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    mono: true
                    size: 11
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: modelData.value
                }
                Rectangle {
                    visible: index < root.rows.length - 1
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.tokens.hairline
                }
            }
        }
    }
}
