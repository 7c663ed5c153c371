import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/verify-phone": the user's own phone and the code sent to it. Its rules live in
// CallVerifyPhoneModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.verifyPhoneModel(root)

    objectName: "callVerifyPhoneScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        showBack: true
        onBack: {
            root.forceActiveFocus()
            root.vm.back()
        }
    }

    Flickable {
        anchors.top: nav.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column

            x: 16
            width: parent.width - 32
            spacing: 12

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 26
                weight: 700
                text: root.vm.texts.title
            }

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 13.5
                color: root.tokens.ink72
                text: root.vm.texts.why
            }

            CallLabel { text: root.vm.texts.phone }

            OstrelInput {
                objectName: "call-verify-phone"
                width: parent.width
                enabled: root.vm.phoneEditable
                placeholder: root.vm.texts.phoneHint
                inputMethodHints: Qt.ImhDialableCharactersOnly
                autocorrect: false
                text: root.vm.phone
                onEdited: text => root.vm.phone = text
            }

            OstrelBtn {
                objectName: "call-verify-send"
                label: root.vm.sendLabel
                variant: root.vm.codeSent ? OstrelBtnVariant.Secondary : OstrelBtnVariant.Primary
                action: root.vm.sendEnabled ? (() => root.vm.textMe()) : null
            }

            OstrelBtn {
                objectName: "call-verify-call"
                label: root.vm.texts.callMe
                variant: OstrelBtnVariant.Ghost
                action: root.vm.sendEnabled ? (() => root.vm.callMe()) : null
            }

            OstrelLabel {
                visible: root.vm.codeSent
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink72
                text: root.vm.sentLine
            }

            CallLabel {
                visible: root.vm.codeSent
                text: root.vm.texts.code
            }

            OstrelInput {
                objectName: "call-verify-code"
                visible: root.vm.codeSent
                width: parent.width
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 8
                autocorrect: false
                text: root.vm.code
                onEdited: text => root.vm.code = text
            }

            OstrelBtn {
                objectName: "call-verify-confirm"
                visible: root.vm.codeSent
                label: root.vm.texts.confirm
                action: root.vm.verifyEnabled ? (() => {
                    root.forceActiveFocus()
                    root.vm.verify()
                }) : null
            }

            OstrelLabel {
                objectName: "call-verify-error"
                visible: root.vm.error !== ""
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.danger
                text: root.vm.error
            }
        }
    }
}
