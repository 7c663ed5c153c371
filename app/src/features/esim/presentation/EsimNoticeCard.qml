import QtQuick
import Ostrel.Ui

// A failed load of an owned eSIM: title, message, "Try again" when it helps, and the way back.
Rectangle {
    id: root

    required property var card
    signal retry()
    signal back()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-notice-card"
    height: column.implicitHeight + 32
    radius: 12
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.card.title || ""
            textFormat: Text.PlainText
            color: root.tokens.ink
            font: OstrelText.sans(16, -0.01, 700)
        }

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            lineHeight: 1.4
            text: root.card.message || ""
            textFormat: Text.PlainText
            color: root.tokens.ink72
            font: OstrelText.sans(13)
        }

        OstrelBtn {
            visible: root.card.retry === true
            objectName: "esim-notice-retry"
            label: root.card.tryAgain || ""
            action: function() { root.retry() }
        }

        OstrelBtn {
            objectName: "esim-notice-back"
            variant: OstrelBtnVariant.Outline
            label: root.card.back || ""
            action: function() { root.back() }
        }
    }
}
