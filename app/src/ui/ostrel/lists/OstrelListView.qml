import QtQuick

// A vertical list whose rows are built as they scroll, kept at its very top while it is there:
// a header that grows as the data arrives, or rows that come and go, never scroll the top away.
ListView {
    id: root

    property bool atTop: true

    clip: true
    onContentYChanged: atTop = contentY <= originY + 1
    onOriginYChanged: if (atTop) contentY = originY
    onCountChanged: if (atTop) contentY = originY
}
