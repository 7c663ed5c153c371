import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vpn

// "/vpn/byo/add" and "/vpn/local/add": names an own server, shows its install command and
// follows the install. Its rules live in VpnByoAddModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "byoAddServerScreen"

    Component.onCompleted: {
        if (!root.vm)
            root.vm = VpnScreens.byoAddModel(root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    component ErrorBox: Rectangle {
        property string message
        width: parent ? parent.width : 0
        height: errorText.implicitHeight + 20
        visible: message !== ""
        color: root.tokens.surface
        border.color: root.tokens.danger
        radius: 8
        OstrelLabel { id: errorText; x: 10; y: 10; width: parent.width - 20; wrapMode: Text.Wrap; mono: true; size: 11; color: root.tokens.danger; text: parent.message }
    }

    OstrelNavBar {
        id: bar
        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.navTitle : ""
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: root.vm !== null

        Column {
            id: content
            x: 20
            y: 8
            width: parent.width - 40
            spacing: 14

            OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.vm ? root.vm.texts.eyebrow : "" }
            Column {
                OstrelLabel { size: 26; weight: 700; text: root.vm ? root.vm.texts.headline1 : "" }
                OstrelLabel { size: 26; weight: 700; color: root.tokens.accent; text: root.vm ? root.vm.texts.headline2 : "" }
            }
            OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 14; color: root.tokens.ink72; text: root.vm ? root.vm.texts.introWg : "" }

            // Naming.
            Column {
                visible: root.vm !== null && root.vm.command === ""
                width: parent.width
                spacing: 12
                OstrelInput {
                    objectName: "byo-add-name"
                    width: parent.width
                    label: root.vm ? root.vm.texts.fieldName : ""
                    placeholder: root.vm ? root.vm.texts.placeholder : ""
                    text: root.vm ? root.vm.name : ""
                    onEdited: (text) => root.vm.name = text
                }
                OstrelBtn {
                    objectName: "byo-add-generate"
                    width: parent.width
                    label: root.vm ? root.vm.texts.generate : ""
                    disabled: root.vm !== null && root.vm.generating
                    trailingIcon: OstrelIconName.Zap
                    action: function() { root.vm.generate() }
                }
            }

            // The install command.
            Rectangle {
                objectName: "byo-command-block"
                visible: root.vm !== null && root.vm.command !== ""
                width: parent.width
                height: visible ? block.implicitHeight + 24 : 0
                radius: 10
                color: "#05070A"
                border.color: root.tokens.line
                Column {
                    id: block
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    Item {
                        width: parent.width
                        height: 12
                        Row {
                            spacing: 6
                            Repeater {
                                model: ["#FF5F57", "#FEBC2E", "#28C840"]
                                delegate: Rectangle { required property string modelData; width: 8; height: 8; radius: 4; color: modelData }
                            }
                        }
                        OstrelLabel { anchors.right: parent.right; mono: true; size: 9; color: Qt.rgba(1, 1, 1, 0.45); text: root.vm ? root.vm.texts.terminalLabel : "" }
                    }
                    OstrelLabel { mono: true; size: 11; color: Qt.rgba(1, 1, 1, 0.35); text: root.vm ? root.vm.texts.sshHint : "" }
                    TextEdit {
                        objectName: "byo-command"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        font: OstrelText.mono(12, 0, 400)
                        color: "#E9EEF3"
                        text: root.vm ? "$ " + root.vm.command : ""
                    }
                    OstrelBtn {
                        objectName: "byo-copy"
                        width: parent.width
                        size: OstrelBtnSize.Md
                        label: root.vm ? root.vm.texts.copy : ""
                        leadingIcon: root.vm && root.vm.copied ? OstrelIconName.Check : OstrelIconName.Copy
                        action: function() { root.vm.copy() }
                    }
                }
            }
            OstrelLabel {
                visible: root.vm !== null && root.vm.command !== ""
                width: parent.width
                wrapMode: Text.Wrap
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm ? root.vm.tokenNote : ""
            }

            ErrorBox { objectName: "byo-form-error"; message: root.vm ? root.vm.formError : "" }

            // What the script does.
            Rectangle {
                width: parent.width
                height: facts.implicitHeight + 2
                radius: 10
                color: root.tokens.surface
                border.color: root.tokens.hairline
                Column {
                    id: facts
                    x: 1
                    y: 1
                    width: parent.width - 2
                    Repeater {
                        model: root.vm ? [[root.vm.texts.rowVpnLabel, root.vm.texts.rowVpn], [root.vm.texts.rowTrustLabel, root.vm.texts.rowTrust]] : []
                        delegate: Item {
                            required property var modelData
                            required property int index
                            width: facts.width
                            height: factText.implicitHeight + 20
                            OstrelLabel { x: 12; y: 10; width: 52; mono: true; size: 9; color: root.tokens.accent; text: modelData[0].toUpperCase() }
                            OstrelLabel { id: factText; x: 72; y: 10; width: parent.width - 84; wrapMode: Text.Wrap; size: 12; text: modelData[1] }
                            Rectangle { visible: index === 0; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
                        }
                    }
                }
            }

            // The install's five steps.
            Rectangle {
                objectName: "byo-progress-card"
                width: parent.width
                height: progress.implicitHeight + 2
                radius: 10
                color: root.tokens.surface
                border.color: root.vm && root.vm.progressDone ? root.tokens.ok : root.tokens.hairline
                Column {
                    id: progress
                    x: 1
                    y: 1
                    width: parent.width - 2
                    OstrelLabel {
                        objectName: "byo-progress-header"
                        leftPadding: 12
                        topPadding: 10
                        bottomPadding: 6
                        mono: true
                        size: 9
                        color: root.vm && root.vm.progressDone ? root.tokens.ok2 : root.tokens.ink50
                        text: root.vm ? root.vm.progressHeader : ""
                    }
                    Repeater {
                        model: root.vm ? root.vm.steps : []
                        delegate: Item {
                            required property var modelData
                            required property int index
                            objectName: "byo-step-" + (index + 1)
                            width: progress.width
                            height: 48
                            opacity: modelData.state === "pending" ? 0.45 : 1
                            Rectangle {
                                objectName: "step-state-" + modelData.state
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                radius: 3
                                color: modelData.state === "done" ? root.tokens.ok2 : modelData.state === "current" ? root.tokens.accent : "transparent"
                                border.color: modelData.state === "done" ? root.tokens.ok2 : modelData.state === "current" ? root.tokens.accent : root.tokens.hairline
                                OstrelIcon { visible: modelData.state === "done"; anchors.centerIn: parent; name: OstrelIconName.Check; size: 10; color: "white" }
                            }
                            Column {
                                x: 38
                                anchors.verticalCenter: parent.verticalCenter
                                OstrelLabel { size: 13; weight: 500; text: modelData.title }
                                OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: modelData.sub }
                            }
                        }
                    }
                }
            }

            ErrorBox { objectName: "byo-pairing-error"; message: root.vm ? root.vm.pairingError : "" }

            OstrelLabel { width: parent.width; wrapMode: Text.Wrap; mono: true; size: 10; color: root.tokens.ink50; text: root.vm ? root.vm.texts.keyNote : "" }
        }
    }

    OstrelToastAvoid {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        Item {
            implicitHeight: 76
            OstrelBtn {
                objectName: "byo-bottom"
                x: 20
                y: 12
                width: parent.width - 40
                label: root.vm ? root.vm.bottomLabel : ""
                disabled: root.vm === null || !root.vm.bottomEnabled
                trailingIcon: OstrelIconName.ChevRight
                action: function() { root.vm.bottomAction() }
            }
        }
    }
}
