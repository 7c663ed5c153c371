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

    ListView {
        id: list

        // The device whose card files are dragged over: each piece of its card lights up.
        property string dropOver: ""

        objectName: "p2p-running"
        visible: root.vm.status === "running"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        topMargin: 8
        bottomMargin: 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.vm.rows

        header: Column {
            x: 16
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
                visible: !root.vm.hasDevices
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.vm.texts.noDevices
            }
        }

        delegate: Loader {
            id: entry

            required property string kind
            required property var row
            required property int inboxIndex
            required property bool first
            required property bool last
            required property int outgoingIndex
            required property bool closes

            x: 16
            width: list.width - 32
            sourceComponent: entry.kind === "device" || entry.kind === "outgoing" ? deviceRow : entry.kind === "inboxHead" ? inboxHead : inboxRow

            Component {
                id: deviceRow

                P2pDeviceRow {
                    device: entry.row
                    texts: root.vm.texts
                    head: entry.kind === "device"
                    outgoingIndex: entry.outgoingIndex
                    closes: entry.closes
                    highlighted: list.dropOver === entry.row.deviceId
                    onDragHovered: (inside) => {
                        if (inside)
                            list.dropOver = entry.row.deviceId
                        else if (list.dropOver === entry.row.deviceId)
                            list.dropOver = ""
                    }
                    onSendRequested: {
                        root.pickingFor = entry.row.deviceId
                        picker.open()
                    }
                    onConfirmRequested: root.vm.confirm(entry.row.deviceId)
                    onDropped: (urls) => {
                        list.dropOver = ""
                        root.vm.send(entry.row.deviceId, urls)
                    }
                }
            }

            Component {
                id: inboxHead

                Column {
                    topPadding: 10
                    bottomPadding: entry.row.empty ? 0 : 10
                    spacing: 10

                    Item { width: 1; height: 6 }

                    OstrelLabel {
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: root.vm.texts.inbox
                    }

                    OstrelLabel {
                        objectName: "p2p-empty-inbox"
                        visible: entry.row.empty
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.ink50
                        text: root.vm.texts.emptyInbox
                    }
                }
            }

            Component {
                id: inboxRow

                Rectangle {
                    height: file.implicitHeight
                    color: root.tokens.surface

                    P2pInboxRow {
                        id: file

                        objectName: "p2p-inbox-" + entry.inboxIndex
                        width: parent.width
                        item: entry.row
                        texts: root.vm.texts
                        onOpenRequested: root.vm.showInFolder(entry.row.location)
                        onDeleteRequested: root.vm.removeInboxItem(entry.row.location)
                    }

                    // The card's edges: its sides on every row, its top over the first file and
                    // its bottom under the last.
                    Rectangle { width: 1; height: parent.height; color: root.tokens.hairline }
                    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: root.tokens.hairline }
                    Rectangle { visible: entry.first; width: parent.width; height: 1; color: root.tokens.hairline }
                    Rectangle { visible: entry.last; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
                }
            }
        }
    }
}
