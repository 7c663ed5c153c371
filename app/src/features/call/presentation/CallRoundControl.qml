import QtQuick
import Ostrel.Ui

// A round control with an icon and an optional caption; without an action it is dimmed to
// 45 % and announced as disabled.
Column {
    id: root

    property int icon: OstrelIconName.Dot
    property string label
    property string caption
    property bool actionable: true
    property real size: 60
    property color background: "transparent"
    property color iconColor: OstrelTheme.tokens.ink
    property bool inverted: false
    property string key: "call-ctl-" + label
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    spacing: 6
    opacity: actionable ? 1 : 0.45

    Rectangle {
        objectName: root.key
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.inverted ? root.tokens.ink : root.background.a > 0 ? root.background : root.tokens.surface
        border.width: root.background.a > 0 || root.inverted ? 0 : 1
        border.color: root.tokens.hairline

        OstrelIcon {
            anchors.centerIn: parent
            name: root.icon
            size: root.size * 0.36
            color: root.inverted ? root.tokens.bg : root.iconColor
        }

        OstrelPressable {
            anchors.fill: parent
            pressable: root.actionable
            iconOnly: true
            Accessible.role: Accessible.Button
            Accessible.name: root.label
            Accessible.onPressAction: if (root.actionable) root.tapped()
            onActivated: root.tapped()
        }
    }

    OstrelLabel {
        visible: root.caption.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        mono: true
        size: 9.5
        color: root.tokens.ink72
        text: root.caption
    }
}
