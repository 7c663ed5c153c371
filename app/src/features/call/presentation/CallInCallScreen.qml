import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/active": the call in progress. Its rules live in CallInCallModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.inCallModel(root)

    objectName: "callInCallScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Column {
        visible: root.vm.state === "none"
        width: parent.width

        OstrelNavBar {
            width: parent.width
            showBack: true
            onBack: root.vm.close()
        }

        CallEmptyState {
            objectName: "call-incall-none"
            text: root.vm.texts.notFound
        }
    }

    Column {
        visible: root.vm.state === "call"
        x: 16
        y: 48
        width: parent.width - 32
        spacing: 12

        OstrelLabel {
            objectName: "call-incall-kind"
            anchors.horizontalCenter: parent.horizontalCenter
            mono: true
            size: 10
            letter: 0.18
            color: root.tokens.ink50
            text: root.vm.texts.kind
        }

        CallAvatar {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 92
            initials: root.vm.call.initials || "#"
        }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            size: 26
            weight: 700
            text: root.vm.call.name || ""
        }

        OstrelLabel {
            objectName: "call-incall-timer"
            anchors.horizontalCenter: parent.horizontalCenter
            mono: true
            size: 14
            color: root.tokens.ink72
            text: root.vm.call.stateLine || ""
        }

        OstrelLabel {
            objectName: "call-incall-minutes-left"
            visible: text.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            mono: true
            size: 11
            color: root.tokens.ink50
            text: root.vm.call.minutesLeft || ""
        }

        Rectangle {
            objectName: "call-incall-ends-soon"
            visible: (root.vm.call.endsSoon || "").length > 0
            width: parent.width
            height: visible ? warning.implicitHeight + 16 : 0
            color: Qt.rgba(1, 0.259, 0, 0.12)

            OstrelLabel {
                id: warning

                x: 10
                y: 8
                width: parent.width - 20
                wrapMode: Text.Wrap
                size: 12.5
                color: root.tokens.accent
                text: root.vm.call.endsSoon || ""
            }
        }

        Grid {
            visible: !root.vm.padOpen
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 3
            columnSpacing: 28
            rowSpacing: 16
            topPadding: 24

            Repeater {
                model: root.vm.controls

                delegate: CallRoundControl {
                    required property var modelData

                    key: "call-incall-" + modelData.key
                    icon: modelData.icon
                    label: modelData.label
                    caption: modelData.label
                    size: 60
                    actionable: modelData.enabled
                    inverted: modelData.on
                    onTapped: root.vm.control(modelData.key)
                }
            }
        }

        OstrelLabel {
            visible: !root.vm.padOpen
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 11.5
            color: root.tokens.ink50
            text: root.vm.texts.noVideo
        }

        CallNotYet {
            visible: !root.vm.padOpen && !root.vm.live
            label: root.vm.texts.notYet
        }

        Column {
            visible: root.vm.padOpen
            width: parent.width
            spacing: 8

            OstrelLabel {
                objectName: "call-incall-tones"
                width: parent.width
                height: 36
                horizontalAlignment: Text.AlignHCenter
                mono: true
                size: 26
                text: root.vm.tones
            }

            CallDialPad {
                keys: root.vm.keys
                keySize: 62
                onKey: text => root.vm.tone(text)
                onZeroHeld: root.vm.tone("+")
            }

            OstrelLabel {
                objectName: "call-incall-hide-keypad"
                anchors.horizontalCenter: parent.horizontalCenter
                mono: true
                size: 11
                color: root.tokens.accent
                text: root.vm.texts.hideKeypad

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    ringOutset: 0
                    onActivated: root.vm.hidePad()
                }
            }
        }
    }

    CallRoundControl {
        visible: root.vm.state === "call"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        key: "call-incall-end"
        icon: OstrelIconName.Phone
        label: root.vm.texts.end
        size: 70
        background: root.tokens.danger
        iconColor: "#FFFFFF"
        onTapped: root.vm.end()
    }

    Component {
        id: addSheet
        CallAddSheet {}
    }

    Connections {
        target: root.vm
        function onAddRequested() {
            OstrelDialogs.showScrollSheet(root, addSheet, { partyName: root.vm.call.name || "" }, {},
                                          function(result) { root.vm.closeAdd() })
        }
    }
}
