import QtQuick
import Ostrel.Ui

// The on/off switch. It never changes `value` itself: a tap calls action(!value) and the caller
// sets the new value. Without an action it is disabled.
OstrelPressable {
    id: root

    property bool value: false
    property var action: null
    property string semanticLabel

    readonly property bool interactive: root.action !== null && root.action !== undefined
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitWidth: 44
    implicitHeight: 44
    pressable: root.interactive
    onActivated: root.tap()

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.value
    Accessible.name: root.semanticLabel
    Accessible.onToggleAction: tap()

    function tap() {
        if (root.interactive)
            root.action(!root.value)
    }

    Rectangle {
        id: track

        y: 9
        width: 44
        height: 26
        radius: 13
        color: OstrelControls.toggleTrack(root.value, root.interactive, root.tokens)

        Behavior on color {
            ColorAnimation { duration: 140 }
        }

        // A soft shadow under the knob.
        Rectangle {
            x: knob.x - 0.5
            y: knob.y + 1
            width: 23
            height: 23
            radius: 11.5
            color: "#26000000"
        }

        Rectangle {
            id: knob

            x: root.value ? 44 - 2 - 22 : 2
            y: 2
            width: 22
            height: 22
            radius: 11
            color: OstrelControls.toggleKnob(root.interactive)

            Behavior on x {
                NumberAnimation { duration: 140 }
            }
        }
    }
}
