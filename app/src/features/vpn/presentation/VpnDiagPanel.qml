import QtQuick
import Ostrel.Ui

// The look every developer panel shares: a surface box with a hairline border. An open panel
// leaves its bottom padding and edge to the rows a list draws under it (VpnDiagSlice).
Rectangle {
    id: root

    default property alias content: column.data
    property bool openBelow: false
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + (root.openBelow ? 10 : 20)
    color: root.openBelow ? "transparent" : root.tokens.surface
    border.color: root.tokens.hairline
    border.width: root.openBelow ? 0 : 1

    // An open panel's surface and borders, drawn beside each other as the closed one's are.
    Rectangle { visible: root.openBelow; x: 1; y: 1; width: root.width - 2; height: root.height - 1; color: root.tokens.surface }
    Rectangle { visible: root.openBelow; width: root.width; height: 1; color: root.tokens.hairline }
    Rectangle { visible: root.openBelow; y: 1; width: 1; height: root.height - 1; color: root.tokens.hairline }
    Rectangle { visible: root.openBelow; x: root.width - 1; y: 1; width: 1; height: root.height - 1; color: root.tokens.hairline }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
    }
}
