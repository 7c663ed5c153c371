import QtQuick
import Ostrel.Ui

// The floating keypad button; its host gives the tap.
Rectangle {
    id: root

    property string label
    signal tapped()

    objectName: "call-keypad-fab"
    implicitWidth: 56
    implicitHeight: 56
    radius: width / 2
    color: OstrelTheme.tokens.accent

    OstrelIcon {
        anchors.centerIn: parent
        name: OstrelIconName.Keypad
        size: 22
        color: "#FFFFFF"
    }

    OstrelPressable {
        anchors.fill: parent
        iconOnly: true
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        Accessible.onPressAction: root.tapped()
        onActivated: root.tapped()
    }
}
