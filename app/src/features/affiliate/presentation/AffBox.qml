import QtQuick
import Ostrel.Ui

// A bordered box whose rows are divided by hairlines; put rows (any items) inside.
Rectangle {
    id: root

    default property alias rows: column.data

    width: parent ? parent.width : 0
    height: column.implicitHeight + 2
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: column

        x: 1
        y: 1
        width: root.width - 2
    }
}
