import QtQuick
import Ostrel.Ui

// The page frame: the token set of the theme preferences (following the platform's brightness
// in mode system, also while the preferences load), the page background, and the body.
// A full-screen page: OstrelScaffold { Column { OstrelNavBar {...} ...; OstrelHomeIndicator {} } }
// When the control that holds the keyboard goes away (hidden, turned off, replaced), the
// keyboard goes to the control that took its place or the next one in reading order, so that
// Tab goes on from there instead of starting again at the top of the page.
Rectangle {
    id: root

    default property alias body: content.data
    // The resolved set; a page may pin one (the gallery shows both).
    property OstrelTokens tokens: OstrelAppearance.tokens
    readonly property bool ostrelPageFrame: true

    // The page's control that held the keyboard last, and it with what holds it up to the page
    // (innermost first), each with where it stood on the page.
    property Item keyboardHolder: null
    property var keyboardHolderPath: []

    OstrelTheme.tokens: root.tokens
    color: OstrelTheme.tokens.bg

    Window.onActiveFocusItemChanged: {
        const item = Window.activeFocusItem
        if (item && item !== root && item.activeFocusOnTab && item.visible && OstrelControls.onPage(root, item)) {
            root.keyboardHolder = item
            const path = []
            for (let p = item; p && p !== root; p = p.parent)
                path.push({ item: p, place: p.mapToItem(root, 0, 0, p.width, p.height) })
            root.keyboardHolderPath = path
        } else if (root.keyboardHolderPath.length > 0) {
            Qt.callLater(root.keepKeyboard)
        }
    }
    // A hidden control keeps the keyboard without a word.
    Connections {
        target: root.keyboardHolder
        function onVisibleChanged() { Qt.callLater(root.keepKeyboard) }
    }

    function keepKeyboard() {
        const path = root.keyboardHolderPath
        const lost = root.keyboardHolder
        if (path.length === 0 || !OstrelControls.keyboardFellFrom(root, lost))
            return
        root.keyboardHolderPath = []
        const next = OstrelControls.nearestControl(root, path, lost)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    // Desktop windows have no insets; the body fills the frame.
    Item {
        id: content
        anchors.fill: parent
    }
}
