import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The top of the usage tab's live part: the totals and the cards' label. The cards follow as
// rows of the Network screen's list (MonitorPanelRow), then MonitorPanelEnd. Its rules live in
// MonitorPanelModel.
Column {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "monitor-panel"

    // The totals strip: three cells over the hairline colour.
    Rectangle {
        objectName: "monitor-totals"
        width: parent.width
        height: totals.implicitHeight + 2
        radius: 12
        color: root.tokens.hairline
        clip: true
        Row {
            id: totals
            x: 1
            y: 1
            width: parent.width - 2
            spacing: 1
            MonitorTotalCell {
                objectName: "monitor-total-upload"
                width: (totals.width - 2) / 3
                label: root.vm.uploadLabel
                value: root.vm.uploadValue
                unit: root.vm.uploadUnit
                valueColor: "#FF4200"
            }
            MonitorTotalCell {
                objectName: "monitor-total-download"
                width: (totals.width - 2) / 3
                label: root.vm.downloadLabel
                value: root.vm.downloadValue
                unit: root.vm.downloadUnit
                valueColor: root.tokens.ok
            }
            MonitorTotalCell {
                objectName: "monitor-total-blocked"
                width: (totals.width - 2) / 3
                label: root.vm.blockedLabel
                value: root.vm.blockedValue
                unit: root.vm.blockedText
                valueColor: root.vm.blockedActive ? root.tokens.danger : root.tokens.ink50
            }
        }
    }
    Item { width: 1; height: 12 }
    Item {
        width: parent.width
        height: perApp.implicitHeight
        OstrelLabel {
            id: perApp
            width: parent.width - tapHint.implicitWidth - 8
            mono: true
            size: 9
            elide: Text.ElideRight
            color: root.tokens.ink50
            text: root.vm.perAppLabel.toUpperCase()
        }
        OstrelLabel {
            id: tapHint
            anchors.right: parent.right
            mono: true
            size: 9
            color: root.tokens.ink50
            text: root.vm.tapForLimitsLabel.toUpperCase()
        }
    }
    Item { width: 1; height: 6 }
}
