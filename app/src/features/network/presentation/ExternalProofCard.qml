import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The routing proof card (developer mode): counts, the run button and one row per target.
// Its rules and texts live in RoutingProofModel.
Rectangle {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "external-proof-card"
    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: root.tokens.surface
    border.width: 1
    border.color: root.tokens.hairline

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32

        Item {
            width: parent.width
            height: header.implicitHeight
            Column {
                id: header
                width: parent.width - 30
                OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.vm ? root.vm.title : "" }
                Item { width: 1; height: 5 }
                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 12
                    lineHeight: 1.35
                    color: root.tokens.ink72
                    text: root.vm ? root.vm.subtitle : ""
                }
                Item { width: 1; height: 4 }
                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    mono: true
                    size: 9
                    color: root.tokens.ink30
                    text: root.vm ? root.vm.modeText : ""
                }
            }
            OstrelSpinner {
                visible: root.vm !== null && root.vm.running
                anchors.right: parent.right
                width: 18
                height: 18
            }
        }

        Item { width: 1; height: 12 }
        Rectangle {
            width: parent.width
            height: directCell.implicitHeight
            color: root.tokens.hairline
            ProofStat {
                id: directCell
                width: (parent.width - 1) / 2
                label: "DIRECT"
                value: root.vm ? root.vm.directStat : ""
                tone: root.tokens.ok
            }
            ProofStat {
                x: directCell.width + 1
                width: (parent.width - 1) / 2
                label: "PROXY"
                value: root.vm ? root.vm.proxyStat : ""
                tone: "#FF4200"
            }
        }

        Item { width: 1; height: 12 }
        OstrelBtn {
            objectName: "external-proof-run"
            width: parent.width
            variant: OstrelBtnVariant.Tonal
            size: OstrelBtnSize.Md
            tone: OstrelTone.Technical
            label: root.vm ? root.vm.buttonLabel : ""
            disabled: root.vm === null || root.vm.running
            action: function() { root.vm.run() }
        }

        Column {
            visible: root.vm !== null && root.vm.hasResults
            width: parent.width
            Item { width: 1; height: 12 }
            ProofGroupView { width: parent.width; title: "Direct-region test targets"; rows: root.vm ? root.vm.cnRows : [] }
            Item { width: 1; height: 10 }
            ProofGroupView { width: parent.width; title: "Overseas controls"; rows: root.vm ? root.vm.overseasRows : [] }
            Item { width: 1; height: root.vm && root.vm.unknownNote.length > 0 ? 8 : 0 }
            OstrelLabel {
                objectName: "external-proof-note"
                visible: root.vm !== null && root.vm.unknownNote.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 10
                color: root.tokens.ink30
                text: root.vm ? root.vm.unknownNote : ""
            }
        }
    }
}
