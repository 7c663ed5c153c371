import QtQuick
import Ostrel.Ui
import Ostrel.Vpn

// "/dev/vmess": the home page's hero pieces with fixed sample values, and the built-in test
// links parsed only. Its rules live in DevQuickVmessModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    readonly property var vm: VpnScreens.devQuickVmessModel(root)

    objectName: "devQuickVmessScreen"

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            x: 20
            y: 16
            width: parent.width - 40

            // Top bar: wordmark, status chip, restart square.
            Item {
                width: parent.width
                height: 32
                OstrelWordmark {
                    anchors.verticalCenter: parent.verticalCenter
                    tone: OstrelTone.Technical
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    OstrelChip {
                        objectName: "quick-status-chip"
                        anchors.verticalCenter: parent.verticalCenter
                        chipColor: root.vm.connected ? root.tokens.ok : root.tokens.danger
                        label: root.vm.connected ? "ACTIVE · 00:00:00" : "EXPOSED"
                        leading: Component {
                            Rectangle { width: 6; height: 6; radius: 3; color: root.vm.connected ? root.tokens.ok : root.tokens.danger }
                        }
                    }
                    Rectangle {
                        objectName: "quick-restart"
                        width: 32
                        height: 32
                        color: "transparent"
                        border.color: root.tokens.hairline
                        OstrelIcon {
                            anchors.centerIn: parent
                            name: OstrelIconName.Refresh
                            size: 16
                            color: root.tokens.ink50
                        }
                        OstrelPressable {
                            anchors.fill: parent
                            iconOnly: true
                            onActivated: root.vm.restart()
                            Accessible.role: Accessible.Button
                            Accessible.name: "Restart"
                        }
                    }
                }
            }
            Item { width: 1; height: 8 }
            OstrelLabel {
                mono: true
                size: 10
                weight: 500
                letter: 0.2
                color: root.vm.connected ? root.tokens.ink72 : root.tokens.ink50
                text: root.vm.connected ? "—" : "NO TUNNEL"
            }
            Item { width: 1; height: 6 }
            Text {
                width: parent.width
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                font: OstrelText.sans(32, -0.035, 700)
                lineHeight: 0.98
                color: root.tokens.danger
                text: root.vm.connected ? "<font color='" + root.tokens.accent + "'>Protected. </font><font color='" + root.tokens.ink + "'>—.</font>"
                                        : "Not connected."
            }
            Item { width: 1; height: 6 }
            OstrelLabel {
                objectName: "quick-status"
                width: parent.width
                elide: Text.ElideRight
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm.status
            }
            Item { width: 1; height: 14 }
            OstrelNetworkGraph {
                width: parent.width
                height: 200
                connected: false
                down: root.vm.downloadSamples
                up: root.vm.uploadSamples
            }
            Item { width: 1; height: 12 }
            OstrelBtn {
                objectName: "quick-connect"
                width: parent.width
                fullWidth: true
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                label: root.vm.connected ? "Disconnect" : "Connect"
                variant: root.vm.connected ? OstrelBtnVariant.Secondary : OstrelBtnVariant.Primary
                trailingIcon: root.vm.connected ? -1 : OstrelIconName.Zap
                action: function() { root.vm.restart() }
            }
            Item { width: 1; height: 14 }
            // Usage bar with the fixed sample values.
            Rectangle {
                width: parent.width
                height: usage.implicitHeight + 24
                color: root.tokens.surface
                border.color: root.tokens.hairline
                Column {
                    id: usage
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Item {
                        width: parent.width
                        height: 14
                        OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: "THIS MONTH · 314 GB / 1 TB" }
                        OstrelLabel { anchors.right: parent.right; mono: true; size: 10; text: "31%" }
                    }
                    Rectangle {
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: root.tokens.surface2
                        Rectangle { width: parent.width * 0.31; height: 3; radius: 1.5; color: root.tokens.accent }
                    }
                }
            }
            Item { width: 1; height: 12 }
            Rectangle {
                objectName: "quick-egress"
                width: parent.width
                height: 56
                color: root.tokens.surface
                border.color: root.tokens.hairline
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Rectangle {
                        width: 32
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        color: root.tokens.surface2
                        border.color: root.tokens.hairline
                        OstrelLabel { anchors.centerIn: parent; mono: true; size: 9; weight: 600; color: root.tokens.ink72; text: "—" }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: "EGRESS" }
                        OstrelLabel { size: 15; weight: 600; text: root.vm.connected ? "—" : "No egress" }
                    }
                }
                OstrelIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.ChevRight
                    size: 16
                    color: root.tokens.ink50
                }
            }
            Item { width: 1; height: 32 }
        }
    }
}
