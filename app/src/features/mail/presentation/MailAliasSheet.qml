import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// The alias sheet: label, forwarding, the active switch, save and delete. Its rules live in
// MailAliasSheetModel; a successful save or delete closes it.
Rectangle {
    id: root

    property string aliasId
    property var dialog: null
    property var controller: null
    property var vm: null

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "mailAliasSheet"
    color: tokens.bg
    implicitHeight: content.implicitHeight + 40
    Component.onCompleted: root.vm = MailScreens.aliasSheetModel(root.aliasId, root)

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onCloseRequested() { if (root.dialog) root.dialog.close() }
    }

    Column {
        id: content

        visible: root.vm !== null
        x: 20
        y: 20
        width: parent.width - 40

        OstrelLabel {
            width: parent.width
            size: 18
            weight: 700
            text: root.vm ? root.vm.texts.title : ""
        }

        OstrelLabel {
            objectName: "alias-sheet-address"
            width: parent.width
            topPadding: 8
            elide: Text.ElideRight
            mono: true
            size: 12
            color: root.tokens.ink50
            text: root.vm ? root.vm.address : ""
        }

        Item { width: 1; height: 14 }

        OstrelInput {
            objectName: "alias-sheet-label"
            width: parent.width
            placeholder: root.vm ? root.vm.texts.label : ""
            onEdited: (text) => { root.vm.label = text }

            Binding on text { value: root.vm ? root.vm.label : "" }
        }

        Item { width: 1; height: 10 }

        OstrelInput {
            objectName: "alias-sheet-forward"
            width: parent.width
            placeholder: root.vm ? root.vm.texts.forwardTo : ""
            autocorrect: false
            inputMethodHints: Qt.ImhEmailCharactersOnly
            onEdited: (text) => { root.vm.forwardTo = text }

            Binding on text { value: root.vm ? root.vm.forwardTo : "" }
        }

        Item { width: 1; height: 12 }

        Item {
            width: parent.width
            height: 32

            OstrelLabel {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                text: root.vm ? root.vm.texts.active : ""
            }

            OstrelToggle {
                objectName: "alias-sheet-active"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: root.vm ? root.vm.active : false
                semanticLabel: root.vm ? root.vm.texts.active : ""
                action: (next) => { root.vm.active = next }
            }
        }

        Item { visible: root.vm && root.vm.error.shown; width: 1; height: 10 }

        OstrelLabel {
            objectName: "alias-sheet-error"
            visible: root.vm && root.vm.error.shown && !root.vm.error.panel
            width: parent.width
            wrapMode: Text.Wrap
            size: 12
            color: root.tokens.danger
            text: root.vm ? root.vm.error.text : ""
        }

        OstrelFriendlyError {
            objectName: "alias-sheet-panel"
            visible: root.vm && root.vm.error.shown && root.vm.error.panel
            width: parent.width
            technicalText: root.vm ? root.vm.error.technical : ""
            kind: root.vm ? root.vm.error.kind : -1
        }

        Item { width: 1; height: 16 }

        Rectangle {
            objectName: "alias-sheet-save"
            width: parent.width
            height: 50
            color: root.vm && root.vm.busy ? root.tokens.ink30 : root.tokens.accent
            Accessible.role: Accessible.Button
            Accessible.name: root.vm ? root.vm.texts.save : ""
            Accessible.onPressAction: root.vm.save()

            OstrelLabel {
                visible: !(root.vm && root.vm.busy)
                anchors.centerIn: parent
                size: 15
                weight: 600
                color: "#FFFFFF"
                text: root.vm ? root.vm.texts.save : ""
            }

            OstrelSpinner {
                visible: root.vm && root.vm.busy
                anchors.centerIn: parent
                width: 18
                height: 18
                color: "#FFFFFF"
            }

            OstrelPressable {
                anchors.fill: parent
                pressable: root.vm && !root.vm.busy
                onActivated: root.vm.save()
            }
        }

        Item { width: 1; height: 8 }

        // As wide as the sheet's column, like Save above it.
        OstrelBtn {
            objectName: "alias-sheet-delete"

            variant: OstrelBtnVariant.Danger
            size: OstrelBtnSize.Md
            label: root.vm ? root.vm.texts.deleteAlias : ""
            disabled: root.vm === null || root.vm.busy
            action: () => root.vm.remove(root)
        }
    }
}
