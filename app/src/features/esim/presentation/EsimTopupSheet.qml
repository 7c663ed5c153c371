import QtQuick
import Ostrel.Ui

// The top-up confirm sheet over an EsimTopupSheetModel (`sheet`): the item, price, promo code
// and pay button; after paying, the outcome with its mark, amount line and buttons.
OstrelDialog {
    id: root

    property var sheet
    property var texts: ({})

    objectName: "esim-topup-" + (sheet ? sheet.phase : "confirm")
    title: sheet && sheet.phase === "confirm" ? texts.confirmTitle : ""

    content: Component {
        Column {
            width: parent ? parent.width : 320
            spacing: 12

            Column {
                visible: root.sheet.phase === "confirm"
                width: parent.width
                spacing: 10

                Item {
                    width: parent.width
                    height: 24
                    Text { text: root.texts.item; textFormat: Text.PlainText; color: OstrelTheme.tokens.ink50; font: OstrelText.sans(12) }
                    Text {
                        anchors.right: parent.right
                        text: root.sheet.title
                        textFormat: Text.PlainText
                        color: OstrelTheme.tokens.ink
                        font: OstrelText.sans(13, -0.01, 600)
                    }
                }

                Text {
                    objectName: "esim-topup-price"
                    text: root.sheet.priceText
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink
                    font: OstrelText.mono(22, 0, 700)
                }

                Row {
                    width: parent.width
                    spacing: 8

                    OstrelInput {
                        objectName: "esim-topup-promo-input"
                        width: parent.width - 100
                        placeholder: root.texts.promoHint
                        autocorrect: false
                        text: root.sheet.promoInput
                        onEdited: function(text) { root.sheet.promoInput = text }
                    }

                    OstrelBtn {
                        objectName: "esim-topup-promo-apply"
                        fullWidth: false
                        width: 92
                        size: OstrelBtnSize.Md
                        variant: OstrelBtnVariant.Outline
                        label: root.texts.apply
                        action: function() { root.sheet.applyPromo() }
                    }
                }

                Text {
                    visible: root.sheet.quoteFailed
                    text: root.texts.quoteFailed
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.danger
                    font: OstrelText.sans(12)
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.texts.note
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink50
                    font: OstrelText.sans(11)
                }

                OstrelBtn {
                    objectName: "esim-topup-pay"
                    label: root.sheet.priceText
                    disabled: !root.sheet.canPay
                    action: function() { root.sheet.pay() }
                }

                Text {
                    visible: text.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.sheet.failureText
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.danger
                    font: OstrelText.sans(12)
                }
            }

            Column {
                visible: root.sheet.phase !== "confirm"
                width: parent.width
                spacing: 12

                Rectangle {
                    readonly property color tone: root.sheet.outcome.tone === "ok" ? OstrelTheme.tokens.ok
                                                  : root.sheet.outcome.tone === "danger" ? OstrelTheme.tokens.danger : OstrelTheme.tokens.accent
                    objectName: "esim-topup-mark"
                    width: 56
                    height: 56
                    radius: 12
                    color: root.sheet.outcome.mark === "bar" ? "transparent" : tone
                    border.width: root.sheet.outcome.mark === "bar" ? 2 : 0
                    border.color: tone

                    Rectangle {
                        visible: root.sheet.outcome.mark === "bar"
                        anchors.centerIn: parent
                        width: 18
                        height: 4
                        color: parent.tone
                    }

                    OstrelIcon {
                        visible: root.sheet.outcome.mark !== "bar"
                        anchors.centerIn: parent
                        name: root.sheet.outcome.mark === "cross" ? OstrelIconName.X : OstrelIconName.Check
                        size: 28
                        strokeWidth: 3
                        color: "#111111"
                    }
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.sheet.outcome.title || ""
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink
                    font: OstrelText.sans(20, -0.02, 700)
                }

                Text {
                    objectName: "esim-topup-invoice"
                    text: root.sheet.outcome.amount || ""
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink50
                    font: OstrelText.mono(10, 0.1)
                }

                Text {
                    visible: text.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.sheet.outcome.body || ""
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink72
                    font: OstrelText.sans(13)
                }

                OstrelBtn {
                    objectName: "esim-topup-support"
                    visible: root.sheet.phase === "failed"
                    label: root.texts.contactSupport
                    action: function() { root.dialog.close("support") }
                }

                OstrelBtn {
                    objectName: "esim-topup-back"
                    variant: root.sheet.phase === "failed" ? OstrelBtnVariant.Ghost : OstrelBtnVariant.Primary
                    label: root.texts.back
                    action: function() { root.dialog.close("paid") }
                }
            }
        }
    }
}
