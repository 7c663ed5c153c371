import QtQuick
import Ostrel.Ui

// The app's button. Without an action (or with disabled) it is disabled: 45 % opacity, no
// press feedback, no place in the Tab chain. OstrelBtn { label: "Connect"; action: () => vm.connect() }
OstrelPressable {
    id: root

    property string label
    property var action: null
    property int variant: OstrelBtnVariant.Primary
    property int size: OstrelBtnSize.Lg
    property int tone: OstrelTone.Technical
    property bool fullWidth: true
    property bool disabled: false
    property int leadingIcon: -1
    property int trailingIcon: -1
    signal clicked()

    readonly property bool actionable: OstrelControls.buttonEnabled(root.action !== null && root.action !== undefined, root.disabled)
    readonly property var look: OstrelControls.buttonLook(root.variant, root.size, root.tone, OstrelTheme.tokens, root.label)

    enabled: actionable
    pressable: actionable
    onActivated: root.press()
    opacity: actionable ? 1 : 0.45
    implicitHeight: look.height
    implicitWidth: text.implicitWidth + content.iconsWidth + 36
    width: fullWidth && parent ? parent.width : implicitWidth
    height: look.height

    Accessible.role: Accessible.Button
    Accessible.name: root.look.text
    Accessible.onPressAction: press()

    function press() {
        if (!root.actionable)
            return
        if (typeof root.action === "function")
            root.action()
        root.clicked()
    }

    Rectangle {
        id: box

        anchors.fill: parent
        color: root.look.fill
        border.width: root.look.border.a > 0 ? 1 : 0
        border.color: root.look.border
        scale: OstrelControls.buttonScale(root.pressed, root.actionable)

        Behavior on scale {
            NumberAnimation { duration: 80 }
        }

        Row {
            id: content

            readonly property real iconsWidth: (lead.visible ? 24 : 0) + (trail.visible ? 22 : 0)

            anchors.centerIn: parent
            spacing: 0

            OstrelIcon {
                id: lead
                visible: root.leadingIcon >= 0
                name: root.leadingIcon >= 0 ? root.leadingIcon : 0
                size: 16
                color: root.look.label
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { visible: lead.visible; width: 8; height: 1 }

            Text {
                id: text

                width: Math.min(implicitWidth, Math.max(0, root.width - 36 - content.iconsWidth))
                anchors.verticalCenter: parent.verticalCenter
                text: root.look.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.look.label
                font: OstrelText.sans(root.look.labelSize, root.look.letter, 600)
            }

            Item { visible: trail.visible; width: 8; height: 1 }
            OstrelIcon {
                id: trail
                visible: root.trailingIcon >= 0
                name: root.trailingIcon >= 0 ? root.trailingIcon : 0
                size: 14
                color: root.look.label
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
