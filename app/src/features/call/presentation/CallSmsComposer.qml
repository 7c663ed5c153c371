import QtQuick
import Ostrel.Ui

// The composer of a conversation: the sender line, the input with its send button and the
// price, refusal and cover lines under them.
Rectangle {
    id: root

    property var vm
    readonly property var composer: vm.composer
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    signal focused()

    implicitHeight: column.implicitHeight + 24
    color: tokens.bg

    Rectangle {
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }

    Column {
        id: column

        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Row {
            visible: root.composer.fromShown
            width: parent.width
            spacing: 6

            OstrelLabel {
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 9.5
                letter: 0.18
                color: root.tokens.ink50
                text: root.composer.fromCaption + " "
            }

            EsimFlag {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 10
                radius: 1
                countries: root.composer.fromCountry ? [root.composer.fromCountry] : []
            }

            OstrelLabel {
                objectName: "call-sms-from"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 80
                elide: Text.ElideRight
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.composer.fromText
            }
        }

        Item {
            width: parent.width
            height: input.height

            OstrelInput {
                id: input

                objectName: "call-sms-input"
                width: parent.width - send.width - 8
                placeholder: root.vm.texts.message
                text: root.vm.text
                onEdited: text => root.vm.setText(text)
            }

            Connections {
                target: input.field
                ignoreUnknownSignals: true
                function onActiveFocusChanged() { if (input.field.activeFocus) root.focused() }
            }

            Rectangle {
                id: send

                objectName: "call-sms-send"
                anchors.right: parent.right
                width: input.height
                height: input.height
                color: "#FF4200"
                opacity: root.composer.sendEnabled ? 1 : 0.45

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Send
                    size: 18
                    color: "#FFFFFF"
                }

                OstrelPressable {
                    anchors.fill: parent
                    pressable: root.composer.sendEnabled
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.send
                    Accessible.onPressAction: root.vm.send()
                    onActivated: root.vm.send()
                }
            }
        }

        OstrelLabel {
            objectName: root.composer.refusal.length > 0 ? "call-sms-refusal" : "call-sms-price"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            size: 11
            color: root.tokens.ink50
            text: root.composer.refusal.length > 0 ? root.composer.refusal : root.composer.price
        }

        CallNotYet {
            visible: root.composer.notYet
            horizontalAlignment: Text.AlignRight
            label: root.vm.texts.notYet
        }

        OstrelLabel {
            objectName: "call-sms-topup"
            visible: root.composer.topUp
            width: parent.width
            horizontalAlignment: Text.AlignRight
            size: 11
            color: root.tokens.ink50
            text: root.vm.texts.topUp
        }
    }
}
