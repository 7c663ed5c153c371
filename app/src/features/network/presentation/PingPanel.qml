import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The ping tab: host row and hint. Its rules live in PingPanelModel.
Column {
    id: root

    property var vm: NetworkScreens.pingPanelModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "ping-panel"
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
        onRun: root.vm.runPing()
    }
    EmptyHint {
        objectName: "ping-hint"
        width: parent.width
        runs: root.vm.hintRuns
        showNote: true
        note: root.vm.privateNote
    }
}
