import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/voicemail-greeting": the greeting and the rings. Its rules live in CallGreetingModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.greetingModel(root)

    objectName: "callGreetingScreen"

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

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 13.5
                color: root.tokens.ink72
                text: root.vm.texts.intro
            }

            CallLabel { text: root.vm.texts.section }

            Rectangle {
                width: parent.width
                height: choices.implicitHeight + 2
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: choices

                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: root.vm.choices

                        delegate: Item {
                            id: choice

                            required property var modelData

                            objectName: "call-greeting-" + modelData.key
                            width: choices.width
                            height: lines.implicitHeight + 24
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.title
                            Accessible.checked: modelData.selected

                            Column {
                                id: lines

                                x: 14
                                y: 12
                                width: parent.width - 60

                                OstrelLabel {
                                    size: 14.5
                                    weight: 500
                                    text: choice.modelData.title
                                }

                                OstrelLabel {
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    size: 12
                                    color: root.tokens.ink50
                                    text: choice.modelData.subtitle
                                }
                            }

                            Rectangle {
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                radius: 9
                                color: "transparent"
                                border.width: 1.5
                                border.color: choice.modelData.selected ? root.tokens.accent : root.tokens.ink50

                                Rectangle {
                                    visible: choice.modelData.selected
                                    anchors.centerIn: parent
                                    width: 9
                                    height: 9
                                    radius: 4.5
                                    color: root.tokens.accent
                                }
                            }

                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.choose(choice.modelData.key)
                            }
                        }
                    }
                }
            }

            CallLabel {
                visible: root.vm.recordingShown
                text: root.vm.texts.recording
            }

            Rectangle {
                objectName: "call-greeting-recording"
                visible: root.vm.recordingShown
                width: parent.width
                height: visible ? panel.implicitHeight + 28 : 0
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: panel

                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10

                    CallWaveform {
                        width: parent.width
                        height: 24
                        color: Qt.rgba(root.tokens.ink.r, root.tokens.ink.g, root.tokens.ink.b, 0.3)
                    }

                    Item {
                        width: parent.width
                        height: zero.implicitHeight

                        OstrelLabel {
                            id: zero

                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: "0:00"
                        }

                        OstrelLabel {
                            anchors.right: parent.right
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: root.vm.texts.max
                        }
                    }

                    CallRoundControl {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: OstrelIconName.Mic
                        label: root.vm.texts.record
                        size: 62
                        actionable: false
                    }

                    OstrelLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        size: 12
                        color: root.tokens.ink50
                        text: root.vm.texts.hint
                    }

                    CallNotYet { label: root.vm.texts.notYet }
                }
            }

            CallLabel { text: root.vm.texts.rings }

            Rectangle {
                width: parent.width
                height: 40
                color: "transparent"
                border.width: 1
                border.color: root.tokens.hairline

                Row {
                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: root.vm.rings

                        delegate: Rectangle {
                            id: cell

                            required property var modelData

                            objectName: "call-rings-" + modelData.count
                            width: parent.width / 4
                            height: 38
                            color: modelData.selected ? root.tokens.ink : "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.label
                            Accessible.selected: modelData.selected

                            OstrelLabel {
                                anchors.centerIn: parent
                                mono: true
                                size: 11
                                color: cell.modelData.selected ? root.tokens.bg : root.tokens.ink72
                                text: cell.modelData.label
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.chooseRings(cell.modelData.count)
                            }
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "call-greeting-about"
                size: 12
                color: root.tokens.ink50
                text: root.vm.about
            }

            OstrelBtn {
                objectName: "call-greeting-save"
                label: root.vm.texts.save
                action: root.vm.saveEnabled ? (() => root.vm.save()) : null
            }

            CallNotYet {
                visible: root.vm.notYet
                label: root.vm.texts.notYet
            }
        }
    }
}
