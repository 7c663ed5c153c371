import QtQuick
import Ostrel.Ui

// An action of a row of round actions: a 48-px disc over its label, an equal share of the row.
Item {
    id: root

    property int icon: OstrelIconName.Dot
    property string label
    property bool actionable: true
    property color background: "transparent"
    property color iconColor: OstrelTheme.tokens.ink
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    height: 74
    opacity: actionable ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (root.actionable) root.tapped()

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 48
        radius: 24
        color: root.background.a > 0 ? root.background : root.tokens.surface2

        OstrelIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 18
            color: root.iconColor
        }
    }

    OstrelLabel {
        y: 56
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        size: 12
        text: root.label
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: root.actionable
        onActivated: root.tapped()
    }
}
