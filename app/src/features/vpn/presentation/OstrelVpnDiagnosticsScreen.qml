import QtQuick
import Ostrel.Ui
import Ostrel.Vpn

// "/settings/vpn-diagnostics" (developer mode): eight panels, each with its own model.
OstrelScaffold {
    id: root

    property var page
    property var app
    readonly property var vm: VpnScreens.diagnosticsModel(root)
    readonly property var liveDiag: VpnScreens.diagnosticsLiveDiagModel(root)
    readonly property var probe: VpnScreens.xrayProbeModel(root)
    readonly property var currentNode: VpnScreens.currentNodeModel(root)
    readonly property var authToken: VpnScreens.authTokenModel(root)
    readonly property var remoteConfig: VpnScreens.remoteConfigModel(root)
    readonly property var targetNode: VpnScreens.targetNodeModel(root)
    readonly property var logPanel: VpnScreens.diagnosticsLogModel(root)

    objectName: "vpnDiagnosticsScreen"

    function showToast(message, kind, durationMs) {
        OstrelToasts.show(root, message, {
            kind: kind === "success" ? OstrelToastKind.Success : OstrelToastKind.Error,
            durationMs: durationMs
        })
    }

    Connections { target: root.currentNode; function onToast(m, k, d) { root.showToast(m, k, d) } }
    Connections { target: root.authToken; function onToast(m, k, d) { root.showToast(m, k, d) } }
    Connections { target: root.remoteConfig; function onToast(m, k, d) { root.showToast(m, k, d) } }
    Connections { target: root.targetNode; function onToast(m, k, d) { root.showToast(m, k, d) } }
    Connections { target: root.logPanel; function onToast(m, k, d) { root.showToast(m, k, d) } }

    OstrelNavBar {
        id: bar
        width: parent.width
        title: "VPN Diagnostics"
        showBack: true
        onBack: root.vm.back()
    }

    // The page scrolls as one list: the panels down to REMOTE CONFIG's head are its header,
    // that report's subscriptions and nodes its rows, and the panels after them its footer.
    OstrelListView {
        id: list

        objectName: "vpn-diagnostics-list"
        anchors.top: bar.bottom
        anchors.bottom: indicator.top
        width: parent.width
        boundsBehavior: Flickable.StopAtBounds
        model: root.remoteConfig.rows

        header: Item {
            width: list.width
            height: panels.implicitHeight + 4

            Column {
                id: panels
                x: 20
                y: 4
                width: parent.width - 40
                spacing: 10

                VpnLiveDiagCard {
                    width: parent.width
                    vm: root.liveDiag
                }

                // XRAY PROBE
                VpnDiagPanel {
                    objectName: "vpn-xray-probe"
                    width: parent.width
                    VpnPanelHeader {
                        title: "XRAY PROBE"
                        VpnTextAction {
                            objectName: "xray-run"
                            color: root.probe.running ? root.tokens.ink50 : root.tokens.accent
                            text: root.probe.running ? "RUNNING" : "RUN"
                            onTapped: root.probe.run()
                        }
                    }
                    OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: "activeCore=mihomo" }
                    OstrelLabel {
                        objectName: "xray-result"
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        mono: true
                        size: 10
                        color: root.probe.tone === "muted" ? root.tokens.ink50 : root.probe.tone === "danger" ? root.tokens.danger : root.tokens.ink
                        text: root.probe.result
                    }
                    OstrelLabel {
                        width: parent.width
                        wrapMode: Text.Wrap
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: "Runner-only load/version check. Does not start VPN or touch PacketTunnel."
                    }
                }

                // CURRENT NODE
                VpnDiagPanel {
                    objectName: "vpn-current-node"
                    width: parent.width
                    VpnPanelHeader {
                        title: "CURRENT NODE"
                        OstrelLabel {
                            mono: true
                            size: 10
                            color: root.currentNode.selected ? root.tokens.ok2 : root.tokens.accent
                            text: root.currentNode.source
                        }
                    }
                    VpnTokenRow { label: "label"; row: root.currentNode.labelRow; onCopy: root.currentNode.copyLabel() }
                    VpnTokenRow { label: "uri"; row: root.currentNode.uriRow; onCopy: root.currentNode.copyUri() }
                    Row {
                        anchors.right: parent.right
                        spacing: 14
                        VpnTextAction {
                            objectName: "copy-xray-json"
                            visible: root.currentNode.canCopyXray
                            color: root.tokens.accent
                            text: "COPY XRAY JSON"
                            onTapped: root.currentNode.copyXrayJson()
                        }
                        VpnTextAction {
                            objectName: "copy-summary"
                            color: root.tokens.ok2
                            text: "COPY SUMMARY"
                            onTapped: root.currentNode.copySummary()
                        }
                    }
                    OstrelLabel {
                        visible: root.currentNode.showsServiceNote
                        width: parent.width
                        wrapMode: Text.Wrap
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: "Service nodes are fetched at connect time; connect once, then this panel shows the actual URI used."
                    }
                }

                // AUTH TOKEN
                VpnDiagPanel {
                    objectName: "vpn-auth-token"
                    width: parent.width
                    VpnPanelHeader {
                        title: "AUTH TOKEN"
                        OstrelLabel {
                            mono: true
                            size: 10
                            color: root.authToken.signedIn ? root.tokens.ok2 : root.tokens.danger
                            text: root.authToken.signedIn ? "SIGNED IN" : "NO SESSION"
                        }
                    }
                    VpnTokenRow { label: "access_token"; row: root.authToken.accessRow; onCopy: root.authToken.copyAccess() }
                    VpnTokenRow { label: "refresh_token"; row: root.authToken.refreshRow; onCopy: root.authToken.copyRefresh() }
                }

                VpnReportPanel {
                    objectName: "vpn-remote-config"
                    width: parent.width
                    title: "REMOTE CONFIG"
                    openBelow: true
                    vm: root.remoteConfig
                }
            }
        }

        delegate: VpnReportRow {
            x: 20
            width: ListView.view.width - 40
            panel: root.remoteConfig
        }

        footer: Item {
            width: list.width
            height: tail.implicitHeight + 20

            Column {
                id: tail
                x: 20
                width: parent.width - 40
                spacing: 10

                // REMOTE CONFIG's bottom.
                VpnDiagSlice {
                    width: parent.width
                    height: 10
                    bottomEdge: true
                }

                // V2RAYSOCKS API: its build settings are empty here.
                VpnDiagPanel {
                    objectName: "vpn-node-api"
                    width: parent.width
                    VpnPanelHeader {
                        title: "V2RAYSOCKS API"
                        OstrelLabel { mono: true; size: 10; color: root.tokens.danger; text: "NOT CONFIGURED" }
                    }
                    OstrelLabel { width: parent.width; wrapMode: Text.Wrap; mono: true; size: 10; color: root.tokens.danger; text: root.vm.nodeApiMissing }
                    OstrelLabel { width: parent.width; wrapMode: Text.Wrap; mono: true; size: 9; color: root.tokens.ink50; text: root.vm.nodeApiNote }
                }

                VpnReportPanel {
                    objectName: "vpn-target-node"
                    width: parent.width
                    title: "TARGET SUBLINK NODE"
                    target: true
                    vm: root.targetNode
                }

                VpnLogPanel {
                    width: parent.width
                    vm: root.logPanel
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
