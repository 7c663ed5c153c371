import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/keypad": the dial pad in the phone line's sheet. Its rules live in CallKeypadModel.
CallBottomSheetPage {
    id: root

    property var page
    property var app
    property var vm: CallScreens.keypadModel(!!(page && page.arguments && page.arguments.fromSms), root)

    objectName: "callKeypadSheet"
    surface: false
    contentHeight: column.implicitHeight + 24
    onDismissed: root.vm.close()
    Keys.onPressed: (event) => { event.accepted = root.vm.typeKey(event.key, event.text) }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Column {
        id: column

        x: 20
        width: parent.width - 40
        spacing: 10

        Item {
            width: parent.width
            height: 48

            OstrelLabel {
                objectName: "call-keypad-display"
                visible: root.vm.typed.length > 0
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                mono: true
                size: 32
                text: root.vm.typed
            }

            OstrelLabel {
                objectName: "call-keypad-placeholder"
                visible: root.vm.typed.length === 0
                anchors.centerIn: parent
                size: 15
                color: root.tokens.ink30
                text: root.vm.texts.placeholder
            }
        }

        OstrelLabel {
            objectName: "call-keypad-dest-rate"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            mono: true
            size: 11
            color: root.tokens.ink72
            text: root.vm.rateLine
        }

        OstrelLabel {
            objectName: "call-keypad-reason"
            visible: !root.vm.notYet
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 12
            color: root.tokens.accent
            text: root.vm.reason
        }

        CallNotYet {
            visible: root.vm.notYet
            label: root.vm.texts.notYet
        }

        CallDialPad {
            keys: root.vm.keys
            keySize: 66
            onKey: text => root.vm.press(text)
            onZeroHeld: root.vm.longPressZero()
        }

        Row {
            width: parent.width

            Item {
                width: parent.width / 3
                height: 90

                CallRoundControl {
                    anchors.horizontalCenter: parent.horizontalCenter
                    key: "call-keypad-text"
                    icon: OstrelIconName.Message
                    label: root.vm.texts.text
                    caption: root.vm.texts.text
                    size: 66
                    background: root.vm.fromSms ? "#FF4200" : "transparent"
                    iconColor: root.vm.fromSms ? "#FFFFFF" : root.tokens.ink
                    actionable: root.vm.textEnabled
                    onTapped: root.vm.text()
                }
            }

            Item {
                width: parent.width / 3
                height: 90

                CallRoundControl {
                    anchors.horizontalCenter: parent.horizontalCenter
                    key: "call-keypad-call"
                    icon: OstrelIconName.Phone
                    label: root.vm.texts.call
                    caption: root.vm.texts.call
                    size: 66
                    background: root.tokens.ok
                    iconColor: "#0B0D10"
                    actionable: root.vm.callEnabled
                }
            }

            Item {
                width: parent.width / 3
                height: 90

                Item {
                    objectName: "call-keypad-backspace"
                    visible: root.vm.typed.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 66
                    height: 66

                    OstrelIcon {
                        anchors.centerIn: parent
                        name: OstrelIconName.Backspace
                        size: 24
                        color: root.tokens.ink72
                    }

                    OstrelPressable {
                        id: backspaceKey

                        anchors.fill: parent
                        iconOnly: true
                        Accessible.role: Accessible.Button
                        Accessible.name: root.vm.texts.backspace
                        Accessible.onPressAction: root.vm.backspace()
                        onActivated: root.vm.backspace()

                        // The pointer's press and hold clears; the keyboard acts through the pressable.
                        MouseArea {
                            anchors.fill: parent
                            onClicked: backspaceKey.activated()
                            onPressAndHold: root.vm.clear()
                        }
                    }
                }
            }
        }

        OstrelLabel {
            objectName: "call-keypad-from"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            mono: true
            size: 11
            color: root.tokens.ink50
            text: root.vm.fromLine
        }
    }
}
