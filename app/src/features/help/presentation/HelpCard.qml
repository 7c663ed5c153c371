import QtQuick
import Ostrel.Ui

// The box of help rows: surface colour, hairline border; each row brings its own divider.
Rectangle {
    default property alias content: column.data

    width: parent ? parent.width : implicitWidth
    height: column.implicitHeight + 2
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: column

        x: 1
        y: 1
        width: parent.width - 2
    }
}
