import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/payout/bank": the US bank account that payouts go to. The back end checks the
// fields; its refusals become fixed texts under them. The rules live in AffiliateBankModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliateBankScreen"
    title: root.vm ? root.vm.texts.bankTitle : ""
    subtitle: root.vm ? root.vm.texts.bankIntro : ""
    showBanner: false
    hasBottom: true

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.bankModel(root)
    }

    bottomBar: OstrelBtn {
        objectName: "bank-save"
        width: parent ? parent.width : 0
        label: root.vm ? root.vm.texts.save : ""
        disabled: root.vm === null || !root.vm.saveEnabled
        action: () => root.vm.save()
    }

    component BankField: Column {
        id: field

        property string name
        property string label
        property string help
        property string value
        property int hints: Qt.ImhNone
        signal typed(string text)

        width: parent ? parent.width : 0
        spacing: 6

        OstrelInput {
            objectName: "bank-" + field.name
            width: parent.width
            label: field.label
            autocorrect: false
            inputMethodHints: field.hints
            error: root.vm && root.vm.fieldErrors[field.name] !== undefined ? root.vm.fieldErrors[field.name] : ""
            onEdited: (text) => field.typed(text)
            Binding on text { value: field.value }
        }

        OstrelLabel {
            objectName: "bank-" + field.name + "-help"
            width: parent.width
            wrapMode: Text.Wrap
            size: 11.5
            color: OstrelTheme.tokens.ink50
            text: field.help
        }
    }

    AffLabel {
        visible: root.vm !== null && root.vm.hasCurrent
        text: root.vm ? root.vm.texts.current : ""
    }

    AffBox {
        objectName: "bank-current"
        visible: root.vm !== null && root.vm.hasCurrent

        AffRow {
            title: root.vm ? root.vm.currentLabel : ""
            subtitle: root.vm ? root.vm.currentHolder : ""
        }
    }

    OstrelLabel {
        objectName: "bank-unsupported"
        visible: root.vm !== null && root.vm.currentUnusable
        width: parent.width
        wrapMode: Text.Wrap
        size: 13
        color: OstrelTheme.tokens.accent
        text: root.vm ? root.vm.texts.ibanUnsupported : ""
    }

    BankField {
        name: "holder_name"
        label: root.vm ? root.vm.texts.holder : ""
        help: root.vm ? root.vm.texts.holderHelp : ""
        value: root.vm ? root.vm.holder : ""
        onTyped: (text) => { if (root.vm) root.vm.holder = text }
    }

    BankField {
        name: "account_number"
        label: root.vm ? root.vm.texts.accountNumber : ""
        help: root.vm ? root.vm.texts.accountHelp : ""
        hints: Qt.ImhDigitsOnly
        value: root.vm ? root.vm.account : ""
        onTyped: (text) => { if (root.vm) root.vm.account = text }
    }

    BankField {
        name: "routing_number"
        label: root.vm ? root.vm.texts.routingNumber : ""
        help: root.vm ? root.vm.texts.routingHelp : ""
        hints: Qt.ImhDigitsOnly
        value: root.vm ? root.vm.routing : ""
        onTyped: (text) => { if (root.vm) root.vm.routing = text }
    }

    OstrelLabel {
        objectName: "bank-error"
        visible: root.vm !== null && root.vm.error.length > 0
        width: parent.width
        wrapMode: Text.Wrap
        size: 13
        color: OstrelTheme.tokens.danger
        text: root.vm ? root.vm.error : ""
    }
}
