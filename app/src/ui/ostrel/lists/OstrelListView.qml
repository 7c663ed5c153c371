import QtQuick

// A vertical list whose rows are built as they scroll, kept at its very top while it is there:
// a header that grows as the data arrives, or rows that come and go, never scroll the top away.
ListView {
    id: root

    property bool atTop: true
    // The top as it stood at the last look: a jump that measures rows of several heights moves
    // the top before the new place is told, and is no reason to go back up.
    property real shownOriginY: 0

    clip: true
    onContentYChanged: atTop = contentY <= originY + 1
    onOriginYChanged: {
        if (atTop && contentY <= shownOriginY + 1)
            contentY = originY
        shownOriginY = originY
    }
    onCountChanged: if (atTop) contentY = originY
    Component.onCompleted: shownOriginY = originY
}
