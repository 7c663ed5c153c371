import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The Wi-Fi signal: loading, Wi-Fi off, or the signal card, its history and the details.
// Its rules live in SignalPanelModel.
Column {
    id: root

    property var vm: NetworkScreens.signalPanelModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "signal-panel"
    width: parent ? parent.width : 0
    spacing: 12

    Rectangle {
        objectName: "signal-loading"
        visible: root.vm.state === "loading"
        width: parent.width
        height: visible ? 64 : 0
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        OstrelLabel { anchors.centerIn: parent; mono: true; size: 10; color: root.tokens.ink50; text: root.vm.loadingText }
    }

    Rectangle {
        objectName: "wifi-off"
        visible: root.vm.state === "off"
        width: parent.width
        height: visible ? off.implicitHeight + 32 : 0
        radius: 12
        color: Qt.rgba(root.tokens.danger.r, root.tokens.danger.g, root.tokens.danger.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(root.tokens.danger.r, root.tokens.danger.g, root.tokens.danger.b, 0.55)
        Column {
            id: off
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Row {
                spacing: 6
                Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: root.tokens.danger }
                OstrelLabel { mono: true; size: 9; color: root.tokens.danger; text: root.vm.offTexts.badge }
            }
            OstrelLabel { size: 20; weight: 700; text: root.vm.offTexts.title }
            OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 12; color: root.tokens.ink72; text: root.vm.offTexts.body }
            OstrelLabel { width: parent.width; wrapMode: Text.Wrap; mono: true; size: 8.5; color: root.tokens.ink50; text: root.vm.offTexts.footer }
        }
    }

    // The signal card.
    Rectangle {
        objectName: "signal-card"
        visible: root.vm.state === "wifi"
        width: parent.width
        height: visible ? card.implicitHeight + 32 : 0
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Column {
            id: card
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Item {
                width: parent.width
                height: header.implicitHeight
                OstrelLabel {
                    id: header
                    objectName: "signal-header"
                    width: parent.width - live.width - 8
                    mono: true
                    size: 9
                    elide: Text.ElideRight
                    color: root.tokens.ink50
                    text: root.vm.headerText
                }
                Row {
                    id: live
                    anchors.right: parent.right
                    spacing: 5
                    Rectangle { width: 6; height: 6; radius: 3; anchors.verticalCenter: parent.verticalCenter; color: root.tokens.ok }
                    OstrelLabel { mono: true; size: 9; color: root.tokens.ok; text: root.vm.liveText }
                }
            }
            Column {
                visible: !root.vm.hasRssi
                width: parent.width
                spacing: 4
                OstrelLabel { objectName: "signal-unavailable"; size: 16; weight: 600; text: root.vm.unavailableTitle }
                OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 12; color: root.tokens.ink72; text: root.vm.unavailableBody }
            }
            Item {
                visible: root.vm.hasRssi
                width: parent.width
                height: visible ? 44 : 0
                Row {
                    anchors.bottom: parent.bottom
                    spacing: 6
                    OstrelLabel { objectName: "signal-rssi"; size: 36; weight: 700; color: root.tokens.ok; text: root.vm.rssiText }
                    OstrelLabel { anchors.baseline: parent.children[0].baseline; mono: true; size: 11; color: root.tokens.ink50; text: root.vm.unitText }
                }
                Row {
                    objectName: "signal-bars"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 3
                    Repeater {
                        model: 4
                        delegate: Rectangle {
                            required property int index
                            anchors.bottom: parent.bottom
                            width: 6
                            height: 10 + 6 * index
                            color: index < root.vm.bars ? root.tokens.ok : root.tokens.hairline
                        }
                    }
                }
            }
            OstrelLabel {
                objectName: "signal-band"
                visible: root.vm.hasRssi
                size: 12
                color: root.tokens.ink72
                text: root.vm.bandText
            }
        }
    }

    Rectangle {
        objectName: "signal-history"
        visible: root.vm.state === "wifi" && root.vm.hasRssi
        width: parent.width
        height: visible ? 60 + 48 : 0
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        OstrelLabel { x: 16; y: 14; mono: true; size: 8.5; color: root.tokens.ink50; text: root.vm.historyLabel }
        MonitorSparkline {
            x: 16
            y: 34
            width: parent.width - 32
            height: 60
            samples: root.vm.history
            color: root.tokens.ok
        }
    }

    DetailsTable {
        objectName: "signal-details"
        visible: root.vm.state === "wifi"
        width: parent.width
        rows: root.vm.rows
    }
}
