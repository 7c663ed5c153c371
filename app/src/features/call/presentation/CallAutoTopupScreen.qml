import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/auto-top-up": the switch, the amount and the saved card. Its rules live in
// CallAutoTopupModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.autoTopupModel(root)

    objectName: "callAutoTopupScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        showBack: true
        onBack: root.vm.back()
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
                size: 26
                weight: 700
                text: root.vm.texts.title
            }

            Item {
                width: parent.width
                height: 48

                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 60
                    size: 14.5
                    weight: 500
                    text: root.vm.texts.toggle
                }

                OstrelToggle {
                    objectName: "call-auto-toggle"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    value: root.vm.on
                    semanticLabel: root.vm.texts.toggle
                    action: root.vm.toggleEnabled ? ((on) => root.vm.setOn(on)) : null
                }
            }

            OstrelLabel {
                objectName: "call-auto-no-card"
                visible: root.vm.noCard
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink50
                text: root.vm.texts.noCard
            }

            OstrelLabel {
                objectName: "call-auto-declined"
                visible: root.vm.declined
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.accent
                text: root.vm.texts.declined
            }

            OstrelLabel {
                visible: root.vm.saveFailed
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.danger
                text: root.vm.texts.saveFailed
            }

            CallLabel { text: root.vm.texts.amount }

            Flow {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm.amounts

                    delegate: Rectangle {
                        id: chip

                        required property var modelData

                        objectName: "call-auto-amount-" + modelData.key
                        width: 72
                        height: 44
                        color: root.tokens.surface
                        border.width: 1
                        border.color: modelData.selected ? root.tokens.accent : root.tokens.hairline
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.selected: modelData.selected

                        OstrelLabel {
                            anchors.centerIn: parent
                            mono: true
                            size: 13
                            color: chip.modelData.enabled ? root.tokens.ink : root.tokens.ink50
                            text: chip.modelData.label
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            pressable: chip.modelData.enabled
                            onActivated: root.vm.chooseAmount(chip.modelData.key)
                        }
                    }
                }
            }

            CallLabel { text: root.vm.texts.method }

            OstrelLabel {
                objectName: "call-auto-card"
                mono: true
                size: 13
                text: root.vm.card
            }

            Item {
                visible: root.vm.sentence !== ""
                width: 1
                height: 6
            }

            OstrelLabel {
                objectName: "call-auto-sentence"
                visible: root.vm.sentence !== ""
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink72
                text: root.vm.sentence
            }
        }
    }
}
