import QtQuick
import Ostrel.Ui

// One row of a bordered card that a ListView builds row by row, so that a long card is never
// built whole: the card's sides, its top above the first row, its bottom under the last, and a
// hairline under every other row. The row's content goes inside, `rowHeight` tall.
Item {
    id: root

    default property alias content: body.data
    property bool firstRow: false
    property bool lastRow: false
    property real inset: 16
    property real rowHeight: 60
    readonly property real innerWidth: body.width

    height: rowHeight + (firstRow ? 1 : 0) + (lastRow ? 1 : 0)

    Rectangle {
        x: root.inset
        width: root.width - 2 * root.inset
        height: root.height
        color: OstrelTheme.tokens.surface

        Rectangle { width: 1; height: parent.height; color: OstrelTheme.tokens.hairline }
        Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: OstrelTheme.tokens.hairline }
        Rectangle { visible: root.firstRow; width: parent.width; height: 1; color: OstrelTheme.tokens.hairline }
        Rectangle { visible: root.lastRow; y: parent.height - 1; width: parent.width; height: 1; color: OstrelTheme.tokens.hairline }
    }

    Item {
        id: body

        x: root.inset + 1
        y: root.firstRow ? 1 : 0
        width: root.width - 2 * root.inset - 2
        height: root.rowHeight

        Rectangle {
            visible: !root.lastRow
            z: 1
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: OstrelTheme.tokens.hairline
        }
    }
}
