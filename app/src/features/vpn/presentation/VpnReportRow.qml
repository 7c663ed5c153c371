import QtQuick
import Ostrel.Ui

// A row of REMOTE CONFIG's report under its open panel: a subscription's head or one of its
// nodes, with the gap above it that the panel's column had.
VpnDiagSlice {
    id: row

    required property string key
    required property bool isNode
    required property string title
    required property string status
    required property bool failed
    required property bool empty
    required property int nodeIndex
    required property string head
    required property string remark
    required property string error
    required property bool canTest
    // The report's VpnReportPanelModel, for TEST.
    property var panel: null

    objectName: "vpn-report-" + key
    height: row.isNode ? 4 + node.implicitHeight : 8 + subscription.implicitHeight

    Column {
        id: subscription
        visible: !row.isNode
        y: 8
        width: parent.width
        spacing: 4
        Rectangle { width: parent.width; height: 1; color: row.tokens.hairline }
        OstrelLabel { width: parent.width; elide: Text.ElideRight; mono: true; size: 10; text: row.title }
        OstrelLabel {
            width: parent.width
            wrapMode: Text.WrapAnywhere
            mono: true
            size: 9
            color: row.failed ? row.tokens.danger : row.tokens.ink50
            text: row.status
        }
        OstrelLabel {
            visible: row.empty
            mono: true
            size: 9
            color: row.tokens.ink50
            text: "No nodes in config payload."
        }
    }

    Column {
        id: node
        visible: row.isNode
        y: 4
        width: parent.width
        Item {
            width: parent.width
            height: 18
            OstrelLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                elide: Text.ElideRight
                mono: true
                size: 9
                color: row.error !== "" ? row.tokens.danger : row.tokens.ink50
                text: row.head
            }
            VpnTextAction {
                objectName: row.isNode ? "node-test-" + row.nodeIndex : ""
                visible: row.canTest
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                color: row.tokens.accent
                text: "TEST"
                onTapped: row.panel.test(row.nodeIndex)
            }
        }
        OstrelLabel {
            visible: row.remark !== ""
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 9
            color: row.tokens.ink50
            text: row.remark
        }
        OstrelLabel {
            visible: row.error !== ""
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 3
            mono: true
            size: 9
            color: row.tokens.danger
            text: row.error
        }
    }
}
