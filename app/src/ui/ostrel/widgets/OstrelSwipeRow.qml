import QtQuick
import Ostrel.Ui

// A row that a leftward drag slides open over two actions: a neutral first one and a
// destructive second one. A tap on an action closes the row and runs it; a tap on the open row
// closes it, on the closed row emits tapped(). Both actions are accessible buttons as well.
// By the keyboard the row takes Tab and Return taps it; Left slides the actions out and hands
// them the keyboard, Escape closes the row again.
// A dismissible row has one danger strip instead, the whole row wide with secondLabel at its
// end: released far enough it stays slid out and emits dismissRequested(); reset() brings it
// back. Its strip is an accessible button too.
Item {
    id: root

    property string rowKey
    property string firstActionKey
    property string secondActionKey
    property string firstLabel
    property string secondLabel
    property bool dismissible: false
    default property alias content: front.data
    signal tapped()
    signal firstTriggered()
    signal secondTriggered()
    signal dismissRequested()

    function reset() { swipeState.reset() }

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property alias swipe: swipeState

    implicitWidth: 360
    implicitHeight: front.childrenRect.height
    clip: true

    OstrelSwipeRowState {
        id: swipeState
        travel: root.dismissible && root.width > 0 ? root.width : 144
    }

    function closeFromKeys() {
        swipeState.reset()
        frontLayer.forceActiveFocus(Qt.OtherFocusReason)
    }

    // From the keyboard the closed row takes the keyboard back before the action runs, so that
    // a dialog the action opens gives it back there.
    function run(which, fromKeys) {
        swipeState.closeForAction()
        if (fromKeys)
            frontLayer.forceActiveFocus(Qt.OtherFocusReason)
        if (which === 1)
            root.firstTriggered()
        else
            root.secondTriggered()
    }

    Rectangle {
        objectName: root.dismissible ? root.secondActionKey : ""
        visible: root.dismissible
        anchors.fill: parent
        color: root.tokens.danger
        Accessible.role: Accessible.Button
        Accessible.name: root.secondLabel
        Accessible.onPressAction: root.dismissRequested()

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.secondLabel
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font: OstrelText.sans(13, 0, 600)
        }
    }

    OstrelPressable {
        id: frontLayer

        objectName: root.rowKey
        x: swipeState.offset
        width: root.width
        height: root.height
        ringOutset: 0
        onActivated: if (swipeState.tapContent()) root.tapped()
        Keys.onLeftPressed: (event) => {
            if (root.dismissible)
                return
            event.accepted = true
            swipeState.openActions()
            actions.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        }
        Keys.onEscapePressed: (event) => {
            if (swipeState.open)
                root.closeFromKeys()
            else
                event.accepted = false
        }

        Rectangle {
            anchors.fill: parent
            color: root.tokens.surface
        }

        Item {
            id: front
            anchors.fill: parent
        }

        DragHandler {
            id: drag

            property real lastX: 0
            property real velocity: 0

            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveChanged: {
                if (active) {
                    lastX = 0
                } else if (root.dismissible) {
                    if (swipeState.settleDismiss(velocity))
                        root.dismissRequested()
                } else {
                    swipeState.settle(velocity)
                }
            }
            onTranslationChanged: {
                swipeState.drag(translation.x - lastX)
                lastX = translation.x
                velocity = centroid.velocity.x
            }
        }
    }

    // After the front layer in the Tab chain, under it on the screen.
    Row {
        z: -1
        visible: !root.dismissible
        anchors.right: parent.right
        height: parent.height

        Repeater {
            id: actions

            model: [
                { key: root.firstActionKey, label: root.firstLabel, fill: root.tokens.surface2, ink: root.tokens.ink, which: 1 },
                { key: root.secondActionKey, label: root.secondLabel, fill: root.tokens.danger, ink: "#FFFFFF", which: 2 }
            ]

            delegate: OstrelPressable {
                id: action

                required property var modelData

                objectName: modelData.key
                width: 72
                height: root.height
                ringOutset: 0
                pressable: swipeState.actionsOut
                onActivated: root.run(modelData.which, action.activeFocus)
                Keys.onEscapePressed: root.closeFromKeys()
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: modelData.which === 1 ? root.firstTriggered() : root.secondTriggered()

                Rectangle {
                    anchors.fill: parent
                    color: action.modelData.fill
                }

                Text {
                    anchors.fill: parent
                    anchors.margins: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: action.modelData.label
                    textFormat: Text.PlainText
                    color: action.modelData.ink
                    font: OstrelText.sans(12.5, 0, 600)
                }
            }
        }
    }
}
