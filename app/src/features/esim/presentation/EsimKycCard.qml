import QtQuick
import Ostrel.Ui

// The identity-check card of an owned eSIM: a button only for a link the model found safe,
// else the way through support.
Rectangle {
    id: root

    required property var card
    signal open()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-kyc-card"
    height: column.implicitHeight + 32
    radius: 12
    color: tokens.surface
    border.width: 1
    border.color: tokens.accent

    Column {
        id: column

        x: 16
        y: 16
        width: root.width - 32
        spacing: 10

        Text {
            text: root.card.title || ""
            textFormat: Text.PlainText
            color: root.tokens.accent
            font: OstrelText.mono(10, 0.14)
        }

        Text {
            objectName: "esim-kyc-message"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.card.message || ""
            textFormat: Text.PlainText
            color: root.tokens.ink
            font: OstrelText.sans(13)
        }

        OstrelBtn {
            objectName: "esim-kyc-open"
            visible: (root.card.button || "").length > 0
            width: parent.width
            label: root.card.button || ""
            action: function() { root.open() }
        }
    }
}
