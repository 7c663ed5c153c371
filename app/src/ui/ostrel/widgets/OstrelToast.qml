import QtQuick
import Ostrel.Ui

// The toast view: a message with a coloured side bar, the kind's icon for success and error,
// and an optional action (beside the message, or under it for a label of 13 characters or more).
Item {
    id: root

    property string message
    property int kind: OstrelToastKind.Info
    property string actionLabel
    property bool hasOnAction: false
    signal actionTriggered()

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property var look: OstrelToasts.look(root.kind, root.tokens, root.actionLabel, root.hasOnAction)

    objectName: "ostrel.toast"
    implicitWidth: 360
    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message

    // The shadow, blurred by hand (the software renderer has no blur): layers from half the
    // blur inside the box to half the blur outside, each a share of the shadow's opacity.
    Repeater {
        model: 8
        Rectangle {
            required property int index
            readonly property real blur: root.tokens.dark ? 28 : 20
            readonly property real inflate: -blur / 2 + blur * index / 7
            x: -inflate
            y: (root.tokens.dark ? 10 : 6) - inflate
            width: root.width + 2 * inflate
            height: root.height + 2 * inflate
            radius: Math.max(0, inflate)
            color: Qt.rgba(0, 0, 0, (root.tokens.dark ? 0.45 : 0.12) / 8)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.tokens.dark ? root.tokens.surface2 : root.tokens.surface
    }
    // The border on the top, right and bottom sides only.
    Rectangle { width: parent.width; height: 1; color: root.tokens.line }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.line }
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: root.tokens.line }

    // The icon, the message (with the action under it when stacked) and the action beside it,
    // each centred on the row unless the action is stacked; laid out by hand, so that showing
    // a toast needs no layout module.
    Item {
        id: content

        readonly property bool stacked: root.look.actionStacked
        readonly property real iconRoom: root.look.hasIcon ? 18 + 10 : 0
        readonly property real besideRoom: besideAction.active ? besideAction.width + 10 : 0

        x: 17
        y: 12
        width: root.width - 17 - 14
        // Whole pixels, as a layout would give.
        implicitHeight: Math.ceil(Math.max(root.look.hasIcon ? icon.height + (stacked ? 1 : 0) : 0, column.height,
                                           besideAction.active ? besideAction.height : 0))
        height: implicitHeight

        OstrelIcon {
            id: icon
            visible: root.look.hasIcon
            y: content.stacked ? 1 : Math.round((content.height - height) / 2)
            name: root.look.icon
            size: 18
            color: root.look.barColor
        }

        Column {
            id: column

            x: content.iconRoom
            y: content.stacked ? 0 : Math.round((content.height - Math.ceil(height)) / 2)
            width: Math.max(0, content.width - content.iconRoom - content.besideRoom)
            spacing: 0

            Text {
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.tokens.ink
                font: OstrelText.sans(14, 0, 500)
                lineHeightMode: Text.FixedHeight
                lineHeight: 14 * 1.35
            }

            Loader {
                active: root.look.hasAction && root.look.actionStacked
                sourceComponent: action
            }
        }

        Loader {
            id: besideAction

            active: root.look.hasAction && !root.look.actionStacked
            x: content.width - Math.ceil(width)
            y: Math.round((content.height - height) / 2)
            sourceComponent: action
        }
    }

    Rectangle {
        objectName: "ostrel.toast.bar"
        width: 3
        height: root.height
        color: root.look.barColor
    }

    Component {
        id: action

        Item {
            objectName: "ostrel.toast.action"
            implicitWidth: actionText.implicitWidth
            implicitHeight: Math.max(44, actionText.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: root.look.actionText
            Accessible.onPressAction: root.actionTriggered()

            Text {
                id: actionText
                anchors.verticalCenter: parent.verticalCenter
                text: root.look.actionText
                textFormat: Text.PlainText
                color: "#FF4200"
                font: OstrelText.mono(11, 0.14, 600)
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.actionTriggered()
            }
        }
    }
}
