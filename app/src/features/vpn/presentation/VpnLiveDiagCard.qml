import QtQuick
import Ostrel.Ui

// The live diagnostics card (developer mode), on the home screen and the diagnostics screen.
// Its rules live in VpnLiveDiagModel.
VpnDiagPanel {
    id: root

    property var vm: null

    objectName: "vpn-live-diag"

    Item {
        width: parent.width
        height: 18
        OstrelLabel {
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 9
            color: root.tokens.ink50
            text: "LIVE DIAG"
        }
        // The state's coloured dot is painted: colour glyphs do not draw inside texts here.
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Rectangle {
                objectName: "live-diag-state-dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.vm && root.vm.connected ? root.tokens.ok2 : root.tokens.danger
            }
            OstrelLabel {
                objectName: "live-diag-state"
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 9
                color: root.vm && root.vm.connected ? root.tokens.ok2 : root.tokens.danger
                text: root.vm && root.vm.connected ? "CONNECTED" : "OFFLINE"
            }
        }
    }

    Repeater {
        model: root.vm ? [
            { icon: OstrelIconName.Signal, label: "vpn probe", value: root.vm.probeText,
              color: root.vm.probeText === "FAIL" ? root.tokens.danger : root.tokens.ink50 },
            { icon: OstrelIconName.Globe, label: "public IP", value: root.vm.publicIp, color: root.tokens.ink },
            { icon: OstrelIconName.Download, label: "hev packets", value: root.vm.hevPackets, color: root.tokens.ink },
            { icon: OstrelIconName.Refresh, label: "reconnect (tap to reset)", value: String(root.vm.reconnectCount),
              color: root.vm.reconnectCount >= 1 ? root.tokens.accent : root.tokens.ink, reset: true }
        ] : []
        delegate: Item {
            required property var modelData
            required property int index
            objectName: "live-diag-row-" + index
            width: root.width - 20
            height: 18
            // Each label's marker is a plain icon before it.
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                OstrelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.icon
                    size: 11
                    color: root.tokens.ink50
                }
                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 10
                    color: root.tokens.ink50
                    text: modelData.label
                }
            }
            OstrelLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 10
                color: modelData.color
                text: modelData.value
            }
            OstrelPressable {
                anchors.fill: parent
                pressable: modelData.reset === true
                onActivated: root.vm.resetReconnect()
            }
        }
    }
}
