import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The TCP/UDP transport test: the two targets, the run bar, then the hint or the summary,
// the result rows and the method table. Its rules live in TransportPanelModel.
Column {
    id: root

    property var vm: NetworkScreens.transportPanelModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    function tone(name) { return name.startsWith("#") ? name : root.tokens[name] }

    objectName: "transport-panel"
    width: parent ? parent.width : 0
    spacing: 12

    Row {
        width: parent.width
        spacing: 10
        TransportTargetCard {
            width: (parent.width - 10) / 2
            label: "TCP TARGET"
            host: root.vm.tcpHost
            port: root.vm.tcpPort
            enabled: !root.vm.running
            onHostEdited: (text) => root.vm.tcpHost = text
            onPortEdited: (text) => root.vm.tcpPort = text
        }
        TransportTargetCard {
            width: (parent.width - 10) / 2
            label: "UDP DNS TARGET"
            host: root.vm.udpHost
            port: root.vm.udpPort
            enabled: !root.vm.running
            onHostEdited: (text) => root.vm.udpHost = text
            onPortEdited: (text) => root.vm.udpPort = text
        }
    }

    Rectangle {
        objectName: "transport-run"
        width: parent.width
        height: 52
        radius: 12
        color: root.vm.running ? root.tokens.surface : "#FF4200"
        OstrelLabel {
            anchors.centerIn: parent
            mono: true
            size: 11
            weight: 600
            color: root.vm.running ? root.tokens.ink50 : "white"
            text: root.vm.runLabel
        }
        OstrelPressable {
            anchors.fill: parent
            pressable: !root.vm.running
            onActivated: root.vm.run()
        }
    }

    EmptyHint {
        objectName: "transport-hint"
        visible: root.vm.showHint
        width: parent.width
        runs: NetworkUi.hintRuns(root.vm.hintText)
        showNote: true
        note: NetworkUi.privateNote()
    }

    SummaryRow {
        objectName: "transport-summary"
        visible: !root.vm.showHint
        width: parent.width
        cells: root.vm.summary
    }

    Rectangle {
        visible: !root.vm.showHint
        width: parent.width
        height: results.implicitHeight + 2
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Column {
            id: results
            x: 1
            y: 1
            width: parent.width - 2
            Repeater {
                model: root.vm.resultRows
                delegate: Item {
                    required property var modelData
                    objectName: "transport-row-" + modelData.transport
                    width: results.width
                    height: Math.max(44, detail.implicitHeight + 20)
                    readonly property color tone: modelData.ok ? root.tokens.ok : root.tokens.danger
                    OstrelLabel {
                        x: 14
                        width: 52
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 12
                        weight: 700
                        color: parent.tone
                        text: modelData.transport
                    }
                    OstrelLabel {
                        id: detail
                        objectName: "detail"
                        x: 66
                        width: parent.width - 66 - value.implicitWidth - 28
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.ink72
                        text: modelData.detail
                    }
                    OstrelLabel {
                        id: value
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 11
                        color: parent.tone
                        text: modelData.value
                    }
                    Rectangle {
                        visible: !modelData.last
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: root.tokens.hairline
                    }
                }
            }
            OstrelLabel {
                objectName: "transport-waiting"
                visible: root.vm.waitingLine !== ""
                x: 14
                height: visible ? 36 : 0
                verticalAlignment: Text.AlignVCenter
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.vm.waitingLine
            }
        }
    }

    DetailsTable {
        visible: !root.vm.showHint
        width: parent.width
        rows: root.vm.details
    }
}
