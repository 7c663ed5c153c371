import QtQuick
import Ostrel.Ui

// A text link shown upper-cased; without an action it looks the same and does nothing.
OstrelLabel {
    id: root

    property string label
    property var action: null
    property color linkColor: OstrelTheme.tokens.accent

    mono: true
    size: 9.5
    letter: 0.16
    color: root.linkColor
    text: root.label.toUpperCase()

    OstrelPressable {
        anchors.fill: parent
        anchors.margins: -8
        ringOutset: 0
        pressable: root.action !== null
        onActivated: root.action()
    }
}
