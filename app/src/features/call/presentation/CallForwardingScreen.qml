import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/forwarding": the forwarding rule of all numbers. Its rules live in CallForwardingModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.forwardingModel(root)

    objectName: "callForwardingScreen"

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
        anchors.bottom: footer.top
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 24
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

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 13.5
                color: root.tokens.ink72
                text: root.vm.texts.intro
            }

            Item {
                width: parent.width
                height: 44

                OstrelToggle {
                    id: toggle

                    objectName: "call-forwarding-toggle"
                    value: root.vm.enabled
                    semanticLabel: root.vm.texts.toggle
                    action: root.vm.toggleEnabled ? (on => root.vm.toggle(on)) : null
                }

                OstrelLabel {
                    anchors.left: toggle.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 12
                    weight: 600
                    color: root.vm.enabled ? root.tokens.ok : root.tokens.ink50
                    text: root.vm.texts.state
                }

                CallNotYet {
                    visible: root.vm.notYet
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    horizontalAlignment: Text.AlignRight
                    label: root.vm.texts.notYet
                }
            }

            CallLabel { text: root.vm.texts.to }

            OstrelInput {
                objectName: "call-forwarding-to"
                width: parent.width
                enabled: root.vm.editable
                placeholder: root.vm.texts.placeholder
                inputMethodHints: Qt.ImhDialableCharactersOnly
                autocorrect: false
                text: root.vm.number
                onEdited: text => root.vm.setNumber(text)
            }

            CallLabel { text: root.vm.texts.when }

            Grid {
                width: parent.width
                columns: 2
                spacing: 8

                Repeater {
                    model: root.vm.conditions

                    delegate: Rectangle {
                        id: chip

                        required property var modelData

                        objectName: "call-when-" + modelData.key
                        width: (column.width - 8) / 2
                        height: 40
                        color: root.tokens.surface
                        border.width: 1
                        border.color: modelData.selected ? root.tokens.accent : root.tokens.hairline
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.selected: modelData.selected
                        Accessible.onPressAction: root.vm.choose(chip.modelData.key)

                        OstrelLabel {
                            anchors.centerIn: parent
                            size: 13
                            weight: 500
                            text: chip.modelData.label
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.choose(chip.modelData.key)
                        }
                    }
                }
            }

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 11.5
                color: root.tokens.ink50
                text: root.vm.texts.cost
            }
        }
    }

    OstrelToastAvoid {
        id: footer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight

        Rectangle {
            implicitHeight: button.height + 24
            color: root.tokens.bg

            OstrelBtn {
                id: button

                objectName: "call-forwarding-turn-on"
                x: 16
                y: 12
                width: parent.width - 32
                fullWidth: false
                label: root.vm.buttonLabel
                action: root.vm.editable ? (() => root.vm.save()) : null
            }
        }
    }
}
