import QtQuick
import Ostrel.Ui

// An upper-case section caption above a group of rows.
Item {
    id: root

    property string text

    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 22
    width: parent ? parent.width : implicitWidth

    Text {
        id: label
        x: 20
        y: 16
        width: root.width - 40
        text: root.text.toUpperCase()
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: OstrelTheme.tokens.ink50
        font: OstrelText.mono(9, 0.18)
    }
}
