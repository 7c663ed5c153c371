import QtQuick
import Ostrel.Ui

// A small bordered upper-case label; its colour defaults to ink50.
Rectangle {
    id: root

    property string label
    property color chipColor: OstrelTheme.tokens.ink50
    property Component leading: null

    color: "transparent"
    border.width: 1
    border.color: chipColor
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight
    clip: true

    Row {
        id: row

        x: 8
        y: 3
        spacing: leadingLoader.item ? 5 : 0

        Loader {
            id: leadingLoader
            sourceComponent: root.leading
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label.toUpperCase()
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: root.chipColor
            font: OstrelText.mono(10, 0.14)
        }
    }
}
