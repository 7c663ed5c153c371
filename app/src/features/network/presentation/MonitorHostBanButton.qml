import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The "BAN" / "ALLOW" tag of a destination row. Its rules live in MonitorHostBanModel.
Rectangle {
    id: root

    property string target
    property string cardLabel
    property bool banned: false
    readonly property var vm: NetworkScreens.hostBanModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color tone: root.banned ? root.tokens.ok : root.tokens.danger

    objectName: "ban-" + root.target
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: root.tone
    opacity: root.vm.busy ? 0.5 : 1

    Binding { target: root.vm; property: "target"; value: root.target }
    Binding { target: root.vm; property: "cardLabel"; value: root.cardLabel }
    Binding { target: root.vm; property: "banned"; value: root.banned }

    OstrelLabel {
        id: label
        anchors.centerIn: parent
        mono: true
        size: 9
        weight: 600
        color: root.tone
        text: root.vm.text
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: !root.vm.busy
        onActivated: root.vm.tap(root)
    }
}
