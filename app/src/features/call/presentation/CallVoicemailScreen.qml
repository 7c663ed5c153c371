import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/voicemail/:messageId": one voicemail with its player. Its rules live in CallVoicemailModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.voicemailModel(page && page.arguments ? page.arguments.messageId || "" : "", root)

    objectName: "callVoicemailScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        title: root.vm.texts.title
        showBack: true
        onBack: root.vm.back()
    }

    CallEmptyState {
        objectName: "call-vm-not-found"
        visible: root.vm.state === "notFound"
        anchors.top: nav.bottom
        text: root.vm.texts.notFound
    }

    Flickable {
        visible: root.vm.state === "ready"
        anchors.top: nav.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 10

            CallAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 64
                initials: root.vm.body.initials || "#"
            }

            OstrelLabel {
                objectName: "call-vm-name"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                size: 22
                weight: 700
                text: root.vm.body.name || ""
            }

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.vm.body.when || ""
            }

            Rectangle {
                objectName: "call-vm-player"
                width: parent.width
                height: player.implicitHeight + 28
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: player

                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10

                    CallWaveform {
                        width: parent.width
                        height: 30
                        color: Qt.rgba(root.tokens.ink.r, root.tokens.ink.g, root.tokens.ink.b, 0.3)
                    }

                    Item {
                        width: parent.width
                        height: position.implicitHeight

                        OstrelLabel {
                            id: position

                            objectName: "call-vm-position"
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: root.vm.player.position
                        }

                        OstrelLabel {
                            anchors.right: parent.right
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: root.vm.player.duration
                        }
                    }

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 24

                        CallRoundControl {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: OstrelIconName.Speaker
                            label: root.vm.texts.speaker
                            size: 40
                            actionable: false
                        }

                        CallRoundControl {
                            anchors.verticalCenter: parent.verticalCenter
                            key: "call-vm-play"
                            icon: root.vm.player.playing ? OstrelIconName.Pause : OstrelIconName.Play
                            label: root.vm.player.playLabel
                            size: 58
                            actionable: root.vm.player.playEnabled
                            onTapped: root.vm.toggle()
                        }

                        Rectangle {
                            objectName: "call-vm-speed"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            color: "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: root.vm.player.rate
                            Accessible.onPressAction: root.vm.cycleRate()

                            OstrelLabel {
                                anchors.centerIn: parent
                                mono: true
                                size: 13
                                weight: 600
                                color: root.vm.player.rateEnabled ? root.tokens.ink72 : root.tokens.ink30
                                text: root.vm.player.rate
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                pressable: root.vm.player.rateEnabled
                                onActivated: root.vm.cycleRate()
                            }
                        }
                    }

                    CallNotYet {
                        visible: root.vm.player.notYet
                        label: root.vm.texts.notYet
                    }
                }
            }

            OstrelLabel {
                topPadding: 6
                mono: true
                size: 9.5
                letter: 0.18
                color: root.tokens.ink50
                text: root.vm.texts.transcriptLabel
            }

            OstrelLabel {
                objectName: "call-vm-transcript"
                width: parent.width
                wrapMode: Text.Wrap
                size: 15
                lineHeight: 1.45
                text: root.vm.body.transcript || ""
            }

            Row {
                width: parent.width
                topPadding: 8

                CallRoundAction {
                    objectName: "call-vm-callback"
                    width: parent.width / 3
                    icon: OstrelIconName.Phone
                    label: root.vm.texts.callBack
                    background: "#FF4200"
                    iconColor: "#FFFFFF"
                    actionable: root.vm.actions.callBackEnabled
                }

                CallRoundAction {
                    objectName: "call-vm-text"
                    width: parent.width / 3
                    icon: OstrelIconName.Message
                    label: root.vm.texts.text
                    actionable: root.vm.actions.textEnabled
                    onTapped: root.vm.textBack()
                }

                CallRoundAction {
                    objectName: "call-vm-delete"
                    width: parent.width / 3
                    icon: OstrelIconName.Trash
                    iconColor: root.tokens.danger
                    label: root.vm.texts["delete"]
                    actionable: root.vm.actions.deleteEnabled
                    onTapped: root.vm.remove()
                }
            }

            CallNotYet {
                visible: root.vm.actions.notYet
                label: root.vm.texts.notYet
            }
        }
    }
}
