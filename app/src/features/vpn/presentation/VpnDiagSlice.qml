import QtQuick
import Ostrel.Ui

// A horizontal slice of an open VpnDiagPanel, for the rows a list builds under it: the surface
// with the side borders, and the bottom edge on the last slice. Content sits inside the panel's
// padding. The borders lie beside the surface, not on it, as a panel's do.
Item {
    id: root

    default property alias content: inner.data
    property bool bottomEdge: false
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property real edgeBottom: root.bottomEdge ? 1 : 0

    Rectangle { x: 1; width: root.width - 2; height: root.height - root.edgeBottom; color: root.tokens.surface }
    Rectangle { width: 1; height: root.height - root.edgeBottom; color: root.tokens.hairline }
    Rectangle { x: root.width - 1; width: 1; height: root.height - root.edgeBottom; color: root.tokens.hairline }
    Rectangle { visible: root.bottomEdge; y: root.height - 1; width: root.width; height: 1; color: root.tokens.hairline }

    Item {
        id: inner
        x: 10
        width: root.width - 20
        height: root.height
    }
}
