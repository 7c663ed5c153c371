import QtQuick
import Ostrel.Ui

// A vertical list whose rows are built as they scroll, kept at its very top while it is there:
// a header that grows as the data arrives, or rows that come and go, never scroll the top away.
// A field in the header keeps the keyboard whatever the rows do.
ListView {
    id: root

    property bool atTop: true
    // The top as it stood at the last look: a jump that measures rows of several heights moves
    // the top before the new place is told, and is no reason to go back up.
    property real shownOriginY: 0
    // What held the keyboard before a new model made a row current.
    property Item keyboardHolder: null

    clip: true
    // A list view hands the keyboard to its current row whenever that row is removed or
    // replaced, which takes it from a search in the header at the first key that filters.
    // Rows here are clicked, not stepped through, so none is ever current.
    currentIndex: -1
    keyNavigationEnabled: false
    onCurrentIndexChanged: {
        if (currentIndex === -1)
            return
        const back = currentItem && currentItem.activeFocus ? keyboardHolder : null
        currentIndex = -1
        if (back)
            back.forceActiveFocus()
    }
    Window.onActiveFocusItemChanged: {
        const item = Window.activeFocusItem
        if (!(item && item === currentItem))
            keyboardHolder = item
    }
    // A list of keyed rows that starts over (a change of too many steps) keeps the row at the top
    // of the view where it stood, if the row is still there.
    property var keptKey: undefined
    property real keptOffset: 0
    function keepTopRow() {
        keptKey = undefined
        if (atTop)
            return
        const i = indexAt(width / 2, contentY + 1)
        const item = i >= 0 ? itemAtIndex(i) : null
        if (!item)
            return
        keptKey = model.keyAt(i)
        keptOffset = item.y - contentY
    }
    function showKeptRow() {
        const i = keptKey === undefined || !model ? -1 : model.rowOfKey(keptKey)
        keptKey = undefined
        if (i < 0)
            return
        positionViewAtIndex(i, ListView.Beginning)
        const item = itemAtIndex(i)
        if (item)
            contentY = item.y - keptOffset
    }
    Connections {
        target: root.model && root.model.keyAt !== undefined ? root.model : null
        function onModelAboutToBeReset() { root.keepTopRow() }
        function onModelReset() { if (root.keptKey !== undefined) Qt.callLater(root.showKeptRow) }
    }
    onContentYChanged: atTop = contentY <= originY + 1
    onOriginYChanged: {
        if (atTop && contentY <= shownOriginY + 1)
            contentY = originY
        shownOriginY = originY
    }
    onCountChanged: if (atTop) contentY = originY
    Component.onCompleted: {
        shownOriginY = originY
        OstrelRowOrder.keep(root)
    }
}
