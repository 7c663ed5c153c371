import QtQuick
import QtQuick.Templates as T
import Ostrel.Ui

// What every control that acts has in common, as a desktop expects it: a tap or click, a place
// in the Tab chain while it can act, Return, Enter and Space to act, the arrows up and down to
// the control before or after, and the accent ring while it holds the keyboard focus (brought
// into view in a scrolling page). OstrelPressable { onActivated: vm.open() }
Item {
    id: root

    // Whether it acts now; while not, it takes neither taps nor the focus.
    property bool pressable: true
    // How far the ring stands outside the control; 0 draws it along the inside.
    property real ringOutset: 3
    // Left and Right step to the control before or after in the row it stands in (the tabs, a
    // segmented control), and stop at the row's ends.
    property bool stepsAlongRow: false
    // A control that shows only an icon: its accessible name shows as a tip under the pointer.
    property bool iconOnly: false
    // A control whose press changes what it does (Connect, then Disconnect): the second press
    // of a mouse double click belongs to the first and does nothing more.
    property bool doubleClickActsOnce: false
    readonly property bool pressed: tapArea.pressed
    signal activated()

    // Holding the focus, it stays in the chain until the focus moves: Qt refuses to take it out
    // then and would keep it there for good.
    activeFocusOnTab: root.pressable || root.activeFocus

    Keys.onPressed: (event) => {
        if (root.pressable && OstrelControls.activationKey(event.key) && !event.isAutoRepeat) {
            event.accepted = true
            root.activated()
            return
        }
        const along = root.stepsAlongRow ? OstrelControls.rowStep(event.key, root.LayoutMirroring.enabled) : 0
        if (along !== 0) {
            const beside = OstrelControls.rowNeighbour(root, along, root.LayoutMirroring.enabled)
            if (beside)
                beside.forceActiveFocus(along > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
            return
        }
        const step = OstrelControls.focusStep(event.key)
        if (step === 0)
            return
        const next = root.nextItemInFocusChain(step > 0)
        if (next && next !== root) {
            next.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        }
    }

    onActiveFocusChanged: {
        if (root.activeFocus)
            root.showInScroller()
    }
    // Rows that come or go above it while it holds the keyboard move it: it stays in view.
    Connections {
        target: root.activeFocus ? root.scroller() : null
        function onContentHeightChanged() { Qt.callLater(root.showInScroller) }
    }

    function scroller() {
        for (let p = root.parent; p; p = p.parent) {
            if (p instanceof Flickable && p.interactive)
                return p
        }
        return null
    }
    // Scrolls the nearest page that scrolls so that the whole control shows.
    function showInScroller() {
        const p = root.activeFocus ? root.scroller() : null
        if (!p)
            return
        const top = root.mapToItem(p.contentItem, 0, -root.ringOutset - 4).y
        const bottom = top + root.height + 2 * (root.ringOutset + 4)
        const lowest = p.originY + Math.max(0, p.contentHeight - p.height)
        if (top < p.contentY)
            p.contentY = Math.max(p.originY, top)
        else if (bottom > p.contentY + p.height)
            p.contentY = Math.min(lowest, bottom - p.height)
    }

    MouseArea {
        id: tapArea

        objectName: "ostrel.tapArea"
        anchors.fill: parent
        enabled: root.pressable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }

    // Handled at all, the double click takes the place of the second click.
    Loader {
        active: root.doubleClickActsOnce
        sourceComponent: Item {
            Connections {
                target: tapArea
                function onDoubleClicked() {}
            }
        }
    }

    // Under the pointer, a faint shade says that it acts.
    Rectangle {
        objectName: "ostrel.hover"
        z: 99
        visible: tapArea.containsMouse && !tapArea.pressed
        anchors.fill: parent
        color: OstrelTheme.tokens.ink
        opacity: 0.05
    }

    // Built only for the controls that need it: lists hold many pressables.
    Loader {
        active: root.iconOnly
        sourceComponent: Item {
            T.ToolTip {
                parent: root
                visible: tapArea.containsMouse && !tapArea.pressed && root.Accessible.name.length > 0
                delay: 500
                y: root.height + 4
                padding: 6
                contentItem: Text {
                    objectName: "ostrel.tip"
                    text: root.Accessible.name
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink
                    font: OstrelText.sans(12, 0)
                }
                background: Rectangle {
                    color: OstrelTheme.tokens.surface2
                    border.width: 1
                    border.color: OstrelTheme.tokens.hairline
                }
            }
        }
    }

    Rectangle {
        objectName: "ostrel.focusRing"
        z: 100
        visible: root.activeFocus
        anchors.fill: parent
        anchors.margins: -root.ringOutset
        color: "transparent"
        border.width: 2
        border.color: OstrelTheme.tokens.accent

        // A gap in the page's colour inside the ring sets it apart from a fill of the accent.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            color: "transparent"
            border.width: 2
            border.color: OstrelTheme.tokens.bg
        }
    }
}
