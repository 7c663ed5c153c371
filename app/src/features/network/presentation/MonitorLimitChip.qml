import QtQuick
import Ostrel.Ui

// A cap choice of a limit row: filled with the row's colour when selected.
Rectangle {
    id: root

    property string label
    property bool selected: false
    property color accent: "#FF4200"
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: 28
    radius: 6
    color: root.selected ? root.accent : "transparent"
    border.width: 1
    border.color: root.selected ? root.accent : root.tokens.hairline

    OstrelLabel {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideNone
        clip: true
        maximumLineCount: 1
        mono: true
        size: 9.5
        color: root.selected ? "#FF0B0D10" : root.tokens.ink72
        text: root.label
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: root.enabled
        onActivated: root.tapped()
    }
}
