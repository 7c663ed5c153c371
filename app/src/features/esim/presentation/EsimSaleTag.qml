import QtQuick
import Ostrel.Ui

// "ON SALE" in lime, outlined.
Rectangle {
    id: root

    property string text

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-sale-tag"
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 3
    color: "transparent"
    border.width: 1
    border.color: tokens.lime

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        color: root.tokens.lime
        font: OstrelText.mono(9, 0.16, 600)
    }
}
