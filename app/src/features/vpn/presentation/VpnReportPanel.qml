import QtQuick
import Ostrel.Ui

// REMOTE CONFIG and TARGET SUBLINK NODE: loading, failed with RETRY, or the report. Its rules
// live in VpnReportPanelModel; REMOTE CONFIG's rows (VpnReportRow) are drawn by the page's list.
VpnDiagPanel {
    id: root

    property string title
    property bool target: false
    property var vm: null
    readonly property bool loaded: root.vm !== null && root.vm.state === "loaded"

    VpnPanelHeader {
        title: root.title
        OstrelLabel {
            visible: root.vm !== null && root.vm.state === "loading"
            mono: true
            size: 10
            color: root.tokens.ink50
            text: "LOADING"
        }
        VpnTextAction {
            objectName: root.objectName + "-retry"
            visible: root.vm !== null && root.vm.state === "failed"
            color: root.tokens.accent
            text: "RETRY"
            onTapped: root.vm.reload()
        }
        VpnTextAction {
            objectName: root.objectName + "-refresh"
            visible: root.loaded
            color: root.tokens.accent
            text: "REFRESH"
            onTapped: root.vm.reload()
        }
        VpnTextAction {
            objectName: root.objectName + "-copy"
            visible: root.loaded
            color: root.tokens.ok2
            text: root.target ? "COPY SAFE" : "COPY"
            onTapped: root.vm.copySafe()
        }
    }

    Rectangle {
        visible: root.vm !== null && root.vm.state === "loading"
        width: parent.width
        height: 2
        color: root.tokens.hairline
        Rectangle {
            id: sweep
            width: parent.width / 3
            height: 2
            color: root.tokens.accent
            NumberAnimation on x {
                running: sweep.visible
                loops: Animation.Infinite
                from: -sweep.width
                to: root.width
                duration: 1200
            }
        }
    }

    OstrelLabel {
        visible: root.vm !== null && root.vm.state === "failed"
        width: parent.width
        wrapMode: Text.Wrap
        mono: true
        size: 10
        color: root.tokens.danger
        text: root.vm ? root.vm.failure : ""
    }

    // REMOTE CONFIG's report.
    Item {
        visible: root.loaded && !root.target
        width: parent.width
        height: visible ? 16 : 0
        OstrelLabel { mono: true; size: 10; text: root.vm ? root.vm.summary : "" }
        OstrelLabel {
            anchors.right: parent.right
            mono: true
            size: 10
            color: root.vm && root.vm.parseOk ? root.tokens.ok2 : root.tokens.danger
            text: root.vm ? root.vm.parseStatus : ""
        }
    }
    OstrelLabel {
        visible: root.loaded && !root.target && root.vm.rows.count === 0
        mono: true
        size: 10
        color: root.tokens.ink50
        text: "No VPN subscriptions returned."
    }
    // TARGET SUBLINK NODE's report.
    OstrelLabel {
        visible: root.loaded && root.target
        mono: true
        size: 10
        text: root.vm ? root.vm.targetLine : ""
    }
    OstrelLabel {
        visible: root.loaded && root.target
        width: parent.width
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        mono: true
        size: 9
        color: root.tokens.ink50
        text: root.vm ? root.vm.targetRemark : ""
    }
    OstrelLabel {
        visible: root.loaded && root.target && root.vm.match.head === undefined
        mono: true
        size: 10
        color: root.tokens.danger
        text: "No matching remark found."
    }
    Column {
        visible: root.loaded && root.target && root.vm.match.head !== undefined
        width: parent.width
        spacing: 4
        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 10
            color: root.tokens.ok2
            text: root.vm && root.vm.match.head !== undefined ? root.vm.match.head : ""
        }
        OstrelLabel {
            width: parent.width
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 4
            mono: true
            size: 9
            color: root.tokens.ink50
            text: root.vm && root.vm.match.summary !== undefined ? root.vm.match.summary : ""
        }
        Row {
            spacing: 16
            VpnTextAction { objectName: "copy-uri"; color: root.tokens.accent; text: "COPY URI"; onTapped: root.vm.copyMatchUri() }
            VpnTextAction {
                objectName: "copy-vmess-json"
                visible: root.vm !== null && root.vm.match.hasVmessJson === true
                color: root.tokens.accent
                text: "COPY VMESS JSON"
                onTapped: root.vm.copyMatchVmessJson()
            }
            VpnTextAction { objectName: "copy-target-xray"; color: root.tokens.ok2; text: "COPY XRAY JSON"; onTapped: root.vm.copyMatchXrayJson() }
        }
    }
}
