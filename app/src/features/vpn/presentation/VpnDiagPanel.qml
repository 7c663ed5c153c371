import QtQuick
import Ostrel.Ui

// The look every developer panel shares: a surface box with a hairline border.
Rectangle {
    id: root

    default property alias content: column.data
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + 20
    color: root.tokens.surface
    border.color: root.tokens.hairline
    border.width: 1

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
    }
}
