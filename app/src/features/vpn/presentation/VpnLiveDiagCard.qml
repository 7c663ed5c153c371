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
        OstrelLabel {
            objectName: "live-diag-state"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 9
            color: root.vm && root.vm.connected ? root.tokens.ok2 : root.tokens.danger
            text: root.vm && root.vm.connected ? "🟢 CONNECTED" : "🔴 OFFLINE"
        }
    }

    Repeater {
        model: root.vm ? [
            { label: "📶 vpn probe", value: root.vm.probeText,
              color: root.vm.probeText === "FAIL" ? root.tokens.danger : root.tokens.ink50 },
            { label: "🌐 public IP", value: root.vm.publicIp, color: root.tokens.ink },
            { label: "📦 hev packets", value: root.vm.hevPackets, color: root.tokens.ink },
            { label: "🔁 reconnect (tap to reset)", value: String(root.vm.reconnectCount),
              color: root.vm.reconnectCount >= 1 ? root.tokens.accent : root.tokens.ink, reset: true }
        ] : []
        delegate: Item {
            required property var modelData
            required property int index
            objectName: "live-diag-row-" + index
            width: root.width - 20
            height: 18
            OstrelLabel {
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 10
                color: root.tokens.ink50
                text: modelData.label
            }
            OstrelLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 10
                color: modelData.color
                text: modelData.value
            }
            TapHandler {
                enabled: modelData.reset === true
                onTapped: root.vm.resetReconnect()
            }
        }
    }
}
