import QtQuick
import Ostrel.Ui

// What the vault page shows while locked: the set-up, the new recovery code, or the unlock
// (by master password or by recovery code). Its rules live in VaultLockModel.
Flickable {
    id: root

    required property var lock

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "vaultLockView"
    contentHeight: panel.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Connections {
        target: root.lock
        function onFocusFirst() { if (first.field) first.field.forceActiveFocus() }
    }

    Column {
        id: panel

        x: 24
        y: 24
        width: root.width - 48
        spacing: 14

        OstrelIcon {
            name: OstrelIconName.Shield
            size: 36
            color: root.tokens.accent
        }

        OstrelLabel {
            objectName: "vault-lock-title"
            width: parent.width
            wrapMode: Text.Wrap
            size: 24
            weight: 700
            text: root.lock.title
        }

        OstrelLabel {
            objectName: "vault-lock-body"
            width: parent.width
            wrapMode: Text.Wrap
            size: 14
            lineHeight: 1.4
            color: root.tokens.ink72
            text: root.lock.body
        }

        // The new recovery code, shown once.
        Rectangle {
            visible: root.lock.view === "recoveryCode"
            width: parent.width
            height: code.implicitHeight + 28
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.line

            TextEdit {
                id: code

                objectName: "vault-lock-code"
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                color: root.tokens.ink
                font: OstrelText.mono(15, 0.08, 600)
                text: root.lock.recoveryCode
            }
        }

        OstrelBtn {
            objectName: "vault-lock-copy"
            visible: root.lock.view === "recoveryCode"
            variant: OstrelBtnVariant.Secondary
            leadingIcon: OstrelIconName.Copy
            label: root.lock.copyLabel
            action: () => root.lock.copyCode()
        }

        OstrelInput {
            id: first

            objectName: "vault-lock-first"
            visible: root.lock.view !== "recoveryCode"
            width: parent.width
            label: root.lock.firstLabel
            obscure: root.lock.firstHidden
            autocorrect: false
            autofocus: true
            onEdited: (text) => { root.lock.first = text }
            onSubmitted: root.lock.primary()

            Binding on text { value: root.lock.first }
        }

        OstrelInput {
            id: second

            objectName: "vault-lock-second"
            visible: root.lock.view !== "recoveryCode" && root.lock.hasSecond
            width: parent.width
            label: root.lock.secondLabel
            obscure: true
            autocorrect: false
            onEdited: (text) => { root.lock.second = text }
            onSubmitted: root.lock.primary()

            Binding on text { value: root.lock.second }
        }

        Row {
            objectName: "vault-lock-working"
            visible: root.lock.busy
            width: parent.width
            spacing: 10

            OstrelSpinner {
                width: 16
                height: 16
                color: root.tokens.accent
            }

            OstrelLabel {
                width: parent.width - 26
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.lock.workingText
            }
        }

        OstrelLabel {
            objectName: "vault-lock-error"
            visible: !root.lock.busy && text.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            size: 13
            color: root.tokens.danger
            text: root.lock.error
        }

        OstrelBtn {
            objectName: "vault-lock-primary"
            label: root.lock.primaryLabel
            disabled: !root.lock.primaryEnabled
            action: () => root.lock.primary()
        }

        OstrelBtn {
            objectName: "vault-lock-secondary"
            visible: root.lock.secondaryLabel.length > 0
            variant: OstrelBtnVariant.Ghost
            label: root.lock.secondaryLabel
            disabled: !root.lock.secondaryEnabled
            action: () => root.lock.secondary()
        }
    }
}
