import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/review/<plan code>?qty=n": the plan and quantity, the promo code, the pay method, the
// checks before paying, the terms line and the total with the pay button. Its rules live in
// EsimReviewModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "esimReviewScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = EsimScreens.reviewModel(String(root.page.arguments.planCode), Number(root.page.arguments.qty || 1), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.title : ""
        onBack: root.vm.back()
    }

    Flickable {
        id: scroll

        anchors.top: bar.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: column.implicitHeight + 24
        clip: true
        visible: root.vm !== null

        Column {
            id: column

            x: 20
            y: 8
            width: scroll.width - 40
            spacing: 12

            Text {
                text: root.vm ? root.vm.itemsLabel.toUpperCase() : ""
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.14)
            }

            Rectangle {
                width: parent.width
                height: 64
                radius: 12
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                EsimFlag {
                    id: reviewFlag
                    visible: root.vm !== null && root.vm.flagCodes.length > 0
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    countries: root.vm ? root.vm.flagCodes : []
                    regional: root.vm ? root.vm.flagCodes.length > 1 : false
                    width: 26
                    height: 19
                    radius: 3
                }

                Column {
                    x: reviewFlag.visible ? 52 : 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - 100

                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        text: root.vm ? root.vm.planTitle : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(14, -0.01, 600)
                    }

                    Text {
                        visible: text.length > 0
                        width: parent.width
                        elide: Text.ElideRight
                        text: root.vm ? root.vm.planMeta : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10, 0.06)
                    }
                }

                Column {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        anchors.right: parent.right
                        text: root.vm ? root.vm.unitText : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.mono(13, 0.02, 600)
                    }

                    Text {
                        objectName: "esim-review-times"
                        anchors.right: parent.right
                        text: root.vm ? root.vm.timesText : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10, 0.06)
                    }
                }
            }

            Text {
                objectName: "esim-review-multi-note"
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: root.vm ? root.vm.multiNote : ""
                textFormat: Text.PlainText
                color: root.tokens.ink72
                font: OstrelText.sans(12)
            }

            Text {
                text: root.vm ? root.vm.texts.promoLabel : ""
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.14)
            }

            Row {
                width: parent.width
                spacing: 8

                OstrelInput {
                    id: promo
                    objectName: "esim-review-promo-input"
                    width: parent.width - promoButton.width - 8
                    placeholder: root.vm ? root.vm.texts.promoHint : ""
                    autocorrect: false
                    text: root.vm ? root.vm.promoInput : ""
                    onEdited: function(text) { root.vm.promoInput = text }
                    onSubmitted: function(text) { root.vm.promoInput = text; root.vm.applyPromo() }
                }

                OstrelBtn {
                    id: promoButton
                    objectName: "esim-review-promo-apply"
                    fullWidth: false
                    size: OstrelBtnSize.Md
                    variant: root.vm && root.vm.promoOutline ? OstrelBtnVariant.Outline : OstrelBtnVariant.Ghost
                    label: root.vm ? root.vm.promoButton : ""
                    action: function() { root.vm.promoAction() }
                }
            }

            Column {
                objectName: "esim-review-promo-result"
                visible: root.vm !== null && root.vm.promoResult.shown === true
                width: parent.width

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.vm && root.vm.promoResult.text ? root.vm.promoResult.text : ""
                    textFormat: Text.PlainText
                    color: root.vm && root.vm.promoResult.ok ? root.tokens.ok : root.tokens.danger
                    font: OstrelText.sans(12, -0.01, 500)
                }

                Text {
                    visible: text.length > 0
                    text: root.vm && root.vm.promoResult.capped ? root.vm.promoResult.capped : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.sans(11)
                }
            }

            Text {
                text: root.vm ? root.vm.texts.payWith : ""
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.14)
            }

            Rectangle {
                objectName: "esim-pay-card"
                width: parent.width
                height: 60
                radius: 12
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline
                Accessible.role: Accessible.Button
                Accessible.name: root.vm ? root.vm.texts.card : ""
                Accessible.checked: true

                Rectangle {
                    id: cardBadge
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 28
                    radius: 5
                    color: "#1A2B6B"

                    Text {
                        anchors.centerIn: parent
                        text: "CARD"
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font: OstrelText.mono(9, 0.1, 700)
                    }
                }

                Column {
                    x: cardBadge.x + cardBadge.width + 12
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        text: root.vm ? root.vm.texts.card : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(14, -0.01, 600)
                    }

                    Text {
                        text: root.vm ? root.vm.texts.cardSub : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.sans(11)
                    }
                }

                Rectangle {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: "transparent"
                    border.width: 2
                    border.color: root.tokens.accent

                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        color: root.tokens.accent
                    }
                }
            }

            Rectangle {
                objectName: "esim-review-before"
                width: parent.width
                height: before.implicitHeight + 28
                radius: 12
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: before
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8

                    Text {
                        text: root.vm ? root.vm.texts.beforeYouPay : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10, 0.14)
                    }

                    Repeater {
                        model: root.vm ? [root.vm.texts.checkUnlocked, root.vm.texts.checkOnce, root.vm.validityLine] : []

                        Row {
                            required property var modelData
                            width: before.width
                            spacing: 8

                            OstrelIcon { name: OstrelIconName.Check; size: 14; color: root.tokens.ok }

                            Text {
                                width: parent.width - 22
                                wrapMode: Text.Wrap
                                text: modelData
                                textFormat: Text.PlainText
                                color: root.tokens.ink72
                                font: OstrelText.sans(12)
                            }
                        }
                    }
                }
            }

            Flow {
                width: parent.width

                Repeater {
                    model: root.vm ? root.vm.termsParts : []

                    Text {
                        required property var modelData

                        objectName: modelData.link === "terms" ? "esim-review-terms" : modelData.link === "refund" ? "esim-review-refunds" : ""
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: modelData.link.length > 0 ? root.tokens.accent : root.tokens.ink50
                        font.family: OstrelText.sansFamily
                        font.pixelSize: 11
                        font.underline: modelData.link.length > 0

                        OstrelPressable {
                            anchors.fill: parent
                            pressable: modelData.link.length > 0
                            onActivated: root.vm.openTerms(modelData.link)
                        }
                    }
                }
            }

            Row {
                visible: root.vm !== null && root.vm.quoteFailed
                spacing: 10

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm ? root.vm.texts.quoteFailed : ""
                    textFormat: Text.PlainText
                    color: root.tokens.danger
                    font: OstrelText.sans(12)
                }

                OstrelBtn {
                    fullWidth: false
                    size: OstrelBtnSize.Sm
                    variant: OstrelBtnVariant.Outline
                    label: root.vm ? root.vm.texts.retry : ""
                    action: function() { root.vm.retryQuote() }
                }
            }

            Repeater {
                model: root.vm ? root.vm.totalsRows : []

                Item {
                    required property var modelData
                    width: column.width
                    height: 22

                    Text { text: modelData.label; textFormat: Text.PlainText; color: root.tokens.ink72; font: OstrelText.sans(13) }
                    Text {
                        objectName: modelData.key
                        anchors.right: parent.right
                        text: modelData.value
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.mono(13, 0.02)
                    }
                }
            }

            Text {
                objectName: "esim-review-failure"
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: root.vm ? root.vm.failureText : ""
                textFormat: Text.PlainText
                color: root.tokens.danger
                font: OstrelText.sans(12, -0.01, 500)
            }
        }
    }

    Rectangle {
        id: footer

        anchors.bottom: home.top
        width: parent.width
        height: 84
        color: root.tokens.bg

        Rectangle { width: parent.width; height: 1; color: root.tokens.hairline }

        Column {
            id: totalColumn
            x: 20
            anchors.verticalCenter: parent.verticalCenter

            Text {
                text: root.vm ? root.vm.totalCaption : ""
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(9, 0.14)
            }

            Text {
                objectName: "esim-review-total"
                text: root.vm ? root.vm.totalText : ""
                textFormat: Text.PlainText
                color: root.tokens.ink
                font: OstrelText.mono(22, 0, 700)
            }
        }

        OstrelBtn {
            objectName: "esim-review-pay"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            fullWidth: false
            width: parent.width - totalColumn.width - 60
            label: root.vm ? root.vm.payLabel : ""
            disabled: !(root.vm && root.vm.canPay)
            action: function() { root.vm.pay() }
        }
    }

    OstrelHomeIndicator {
        id: home
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
