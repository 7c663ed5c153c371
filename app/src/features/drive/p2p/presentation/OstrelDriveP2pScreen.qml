import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Drive

// Sending files to the user's own devices. What it shows is the transfer controller's state;
// its rules live in P2pScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: DriveScreens.p2pModel(root)
    property string pickingFor: ""

    objectName: "driveP2pScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelFileDialog {
        id: picker
        objectName: "p2pSendPicker"
        fileMode: FileDialog.OpenFiles
        onAccepted: root.vm.send(root.pickingFor, selectedFiles)
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        title: root.vm.texts.title
        showBack: true
        onBack: root.vm.back()
    }

    Column {
        objectName: "p2p-message"
        visible: root.vm.status !== "running"
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        OstrelLabel {
            objectName: "p2p-message-text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 14
            color: root.vm.status === "starting" ? root.tokens.ink50 : root.tokens.ink72
            text: root.vm.status === "starting" ? root.vm.texts.starting
                  : root.vm.status === "disabled" ? root.vm.texts.unavailable
                  : root.vm.status === "failed" ? root.vm.texts.startFailed : root.vm.texts.stoppedBody
        }

        OstrelBtn {
            objectName: "p2p-restart"
            visible: root.vm.status === "failed" || root.vm.status === "stopped"
            anchors.horizontalCenter: parent.horizontalCenter
            label: root.vm.status === "failed" ? root.vm.texts.retry : root.vm.texts.startReceiving
            variant: OstrelBtnVariant.Ghost
            size: OstrelBtnSize.Sm
            fullWidth: false
            action: () => root.vm.start()
        }
    }

    Flickable {
        id: list

        objectName: "p2p-running"
        visible: root.vm.status === "running"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body

            x: 16
            y: 8
            width: list.width - 32
            spacing: 10

            RowLayout {
                width: parent.width
                height: 36

                OstrelLabel {
                    objectName: "p2p-this-device"
                    Layout.fillWidth: true
                    mono: true
                    size: 12
                    elide: Text.ElideRight
                    text: root.vm.selfLine
                }

                OstrelBtn {
                    objectName: "p2p-stop"
                    label: root.vm.texts.stopReceiving
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Sm
                    fullWidth: false
                    action: () => root.vm.stopReceiving()
                }
            }

            OstrelLabel {
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm.texts.devices
            }

            OstrelLabel {
                objectName: "p2p-no-devices"
                visible: root.vm.devices.length === 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.vm.texts.noDevices
            }

            Repeater {
                model: root.vm.devices

                delegate: P2pDeviceRow {
                    required property var modelData

                    width: body.width
                    device: modelData
                    texts: root.vm.texts
                    onSendRequested: {
                        root.pickingFor = modelData.deviceId
                        picker.open()
                    }
                    onConfirmRequested: root.vm.confirm(modelData.deviceId)
                    onDropped: (urls) => root.vm.send(modelData.deviceId, urls)
                }
            }

            Item { width: 1; height: 6 }

            OstrelLabel {
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm.texts.inbox
            }

            OstrelLabel {
                objectName: "p2p-empty-inbox"
                visible: root.vm.inbox.length === 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.vm.texts.emptyInbox
            }

            Rectangle {
                visible: root.vm.inbox.length > 0
                width: parent.width
                height: inboxRows.implicitHeight
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: inboxRows

                    width: parent.width

                    Repeater {
                        model: root.vm.inbox

                        delegate: P2pInboxRow {
                            required property var modelData
                            required property int index

                            objectName: "p2p-inbox-" + index
                            width: inboxRows.width
                            item: modelData
                            texts: root.vm.texts
                            onOpenRequested: root.vm.showInFolder(modelData.location)
                            onDeleteRequested: root.vm.removeInboxItem(modelData.location)
                        }
                    }
                }
            }
        }
    }
}
