import QtQuick
import Ostrel.Ui

// A surface box with a hairline border around its content, with inner spacing.
Rectangle {
    id: root

    default property alias content: inner.data
    property real padding: 16
    property real spacing: 10

    width: parent ? parent.width : 0
    height: inner.implicitHeight + 2 * padding
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: inner

        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: root.spacing
    }
}
