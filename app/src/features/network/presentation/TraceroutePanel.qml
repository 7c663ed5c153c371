import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The trace tab: host row, the VPN note while connected, and the hint or the notice that
// tracing is not available. Its rules live in TraceroutePanelModel.
Column {
    id: root

    property var vm: NetworkScreens.traceroutePanelModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "trace-panel"
    width: parent ? parent.width : 0
    spacing: 14

    HostRow {
        width: parent.width
        host: root.vm.host
        busy: root.vm.running
        label: root.vm.label
        busyLabel: root.vm.busyLabel
        caption: root.vm.hostCaption
        hint: root.vm.hostHint
        onEdited: (text) => root.vm.host = text
        onRun: root.vm.runTrace()
    }
    OstrelLabel {
        objectName: "trace-vpn-note"
        visible: root.vm.connected
        mono: true
        size: 10
        weight: 500
        color: root.tokens.ink50
        text: root.vm.vpnNote
    }
    EmptyHint {
        objectName: "trace-hint"
        width: parent.width
        runs: root.vm.hintRuns
        showNote: !root.vm.notSupported
        note: root.vm.privateNote
    }
}
