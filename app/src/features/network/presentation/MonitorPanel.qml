import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The usage tab's live part: totals, one card per service, the proof card in developer mode
// and the note. Its rules live in MonitorPanelModel.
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
    Repeater {
        model: root.vm.cards
        delegate: Column {
            id: cardDelegate
            // The card's roles, passed on whole.
            required property var model
            required property int index
            width: root.width
            MonitorServiceCard {
                width: parent.width
                card: cardDelegate.model
                noFlowText: root.vm.noActiveFlowText
                othersSubtitle: root.vm.othersSubtitle
                onTapped: root.vm.openApp(cardDelegate.model.key)
            }
            Item { width: 1; height: cardDelegate.index < root.vm.cards.count - 1 ? 6 : 0 }
        }
    }
    Rectangle {
        objectName: "monitor-empty"
        visible: root.vm.cards.count === 0
        width: parent.width
        height: visible ? 56 : 0
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        OstrelLabel {
            anchors.centerIn: parent
            mono: true
            size: 10
            color: root.tokens.ink30
            text: root.vm.noTrafficText
        }
    }
    Item { width: 1; height: root.vm.devMode ? 12 : 0 }
    Loader {
        width: parent.width
        active: root.vm.devMode
        sourceComponent: ExternalProofCard { vm: root.vm.proof }
    }
    Item { width: 1; height: 14 }
    OstrelLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        mono: true
        size: 8
        color: root.tokens.ink30
        text: root.vm.noteText
    }
}
