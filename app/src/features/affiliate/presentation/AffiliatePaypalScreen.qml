import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/payout/paypal": the PayPal address, the e-mailed code and its confirmation. Its
// rules and the resend countdown live in AffiliatePaypalModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliatePaypalScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.texts.intro : ""
    showBanner: false
    hasBottom: true

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.paypalModel(root)
    }

    bottomBar: [
        OstrelBtn {
            objectName: "pp-send"
            visible: root.vm !== null && !root.vm.codeStep
            width: parent ? parent.width : 0
            label: root.vm ? root.vm.sendLabel : ""
            disabled: root.vm === null || !root.vm.sendEnabled
            action: () => root.vm.send()
        },
        OstrelBtn {
            objectName: "pp-confirm"
            visible: root.vm !== null && root.vm.codeStep
            width: parent ? parent.width : 0
            label: root.vm ? root.vm.texts.confirm : ""
            disabled: root.vm === null || !root.vm.confirmEnabled
            action: () => root.vm.confirm()
        }
    ]

    // The e-mail step.
    Column {
        visible: root.vm !== null && !root.vm.codeStep
        width: parent.width
        spacing: 14

        AffLabel {
            visible: root.vm !== null && root.vm.hasCurrent
            text: root.vm ? root.vm.texts.current : ""
        }

        AffCard {
            objectName: "pp-current"
            visible: root.vm !== null && root.vm.hasCurrent

            Row {
                width: parent.width
                spacing: 10

                OstrelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Mail
                    size: 16
                    color: OstrelTheme.tokens.ink72
                }

                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 26 - (confirmedMark.visible ? confirmedMark.implicitWidth + 10 : 0)
                    elide: Text.ElideRight
                    size: 14
                    text: root.vm ? root.vm.currentLabel : ""
                }

                OstrelLabel {
                    id: confirmedMark
                    visible: root.vm !== null && root.vm.currentConfirmed
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 9.5
                    color: OstrelTheme.tokens.ok
                    text: root.vm ? root.vm.texts.confirmed : ""
                }
            }
        }

        AffLabel {
            text: root.vm ? root.vm.texts.newEmail : ""
        }

        OstrelInput {
            objectName: "pp-email"
            width: parent.width
            placeholder: "you@example.com"
            autocorrect: false
            inputMethodHints: Qt.ImhEmailCharactersOnly
            error: root.vm ? root.vm.emailError : ""
            onEdited: (text) => { if (root.vm) root.vm.email = text }
            Binding on text { value: root.vm ? root.vm.email : "" }
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 11.5
            color: OstrelTheme.tokens.ink50
            text: root.vm ? root.vm.note : ""
        }
    }

    // The code step.
    Column {
        visible: root.vm !== null && root.vm.codeStep
        width: parent.width
        spacing: 14

        OstrelInput {
            objectName: "pp-code"
            width: parent.width
            placeholder: "\u2022\u2022\u2022\u2022\u2022\u2022"
            autocorrect: false
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
            onEdited: (text) => { if (root.vm) root.vm.code = text }
            Binding on text { value: root.vm ? root.vm.code : "" }
        }

        Item {
            width: parent.width
            height: Math.max(changeEmail.implicitHeight, resend.implicitHeight)

            OstrelLabel {
                id: changeEmail
                objectName: "pp-change-email"
                size: 13
                color: root.vm && !root.vm.busy ? OstrelTheme.tokens.ink : OstrelTheme.tokens.ink50
                text: root.vm ? root.vm.texts.changeEmail : ""

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    ringOutset: 0
                    pressable: root.vm !== null && !root.vm.busy
                    onActivated: root.vm.changeEmail()
                }
            }

            AffLink {
                id: resend
                objectName: "pp-resend"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: root.vm ? root.vm.resendLabel : ""
                linkColor: root.vm && root.vm.cooldown < 1 ? OstrelTheme.tokens.accent : OstrelTheme.tokens.ink50
                action: root.vm && root.vm.resendEnabled ? () => root.vm.send() : null
            }
        }
    }

    OstrelLabel {
        objectName: "pp-error"
        visible: root.vm !== null && root.vm.error.length > 0
        width: parent.width
        wrapMode: Text.Wrap
        size: 13
        color: OstrelTheme.tokens.danger
        text: root.vm ? root.vm.error : ""
    }
}
