import QtQuick
import Ostrel.Ui

// A bordered card around a column of content.
Rectangle {
    id: root

    default property alias content: column.data
    property real padding: 0

    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    width: parent ? parent.width : implicitWidth
    height: implicitHeight

    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
    }
}
