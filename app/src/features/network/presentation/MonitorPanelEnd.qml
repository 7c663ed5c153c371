import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The end of the usage tab's live part, after the cards: the empty text when no service is
// listed, the proof card in developer mode and the note. Its rules live in MonitorPanelModel.
Column {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    Rectangle {
        objectName: "monitor-empty"
        visible: root.vm.rows.count === 0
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
