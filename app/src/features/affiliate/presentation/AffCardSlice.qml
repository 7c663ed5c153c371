import QtQuick
import Ostrel.Ui

// A horizontal slice of an AffCard, for a card whose rows a list builds: the surface with the
// side borders, and the top or bottom edge on the first or last slice. Content sits inside
// the card's padding. The borders lie beside the surface, not on it, as an AffCard's do.
Item {
    id: root

    default property alias content: inner.data
    property bool topEdge: false
    property bool bottomEdge: false
    property real padding: 16

    readonly property real edgeTop: root.topEdge ? 1 : 0
    readonly property real edgeBottom: root.bottomEdge ? 1 : 0

    Rectangle {
        x: 1
        y: root.edgeTop
        width: root.width - 2
        height: root.height - root.edgeTop - root.edgeBottom
        color: OstrelTheme.tokens.surface
    }

    Rectangle {
        visible: root.topEdge
        width: root.width
        height: 1
        color: OstrelTheme.tokens.hairline
    }

    Rectangle {
        visible: root.bottomEdge
        y: root.height - 1
        width: root.width
        height: 1
        color: OstrelTheme.tokens.hairline
    }

    Rectangle {
        y: root.edgeTop
        width: 1
        height: root.height - root.edgeTop - root.edgeBottom
        color: OstrelTheme.tokens.hairline
    }

    Rectangle {
        x: root.width - 1
        y: root.edgeTop
        width: 1
        height: root.height - root.edgeTop - root.edgeBottom
        color: OstrelTheme.tokens.hairline
    }

    Item {
        id: inner

        x: root.padding
        width: root.width - 2 * root.padding
        height: root.height
    }
}
