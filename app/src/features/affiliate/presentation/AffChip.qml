import QtQuick
import Ostrel.Ui

// A filter or preset chip; inert and faded without an action.
Rectangle {
    id: root

    property string label
    property bool selected: false
    property var action: null

    width: text.implicitWidth + 24
    height: 30
    opacity: root.action ? 1 : 0.45
    color: root.selected ? OstrelTheme.tokens.ink : "transparent"
    border.width: 1
    border.color: root.selected ? OstrelTheme.tokens.ink : OstrelTheme.tokens.hairline

    OstrelLabel {
        id: text

        anchors.centerIn: parent
        size: 12
        color: root.selected ? OstrelTheme.tokens.bg : OstrelTheme.tokens.ink72
        text: root.label
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: root.action !== null
        onActivated: root.action()
    }
}
