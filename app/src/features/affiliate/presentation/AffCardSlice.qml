import QtQuick
import Ostrel.Ui

// A horizontal slice of an AffCard, for a card whose rows a list builds: the surface with the
// side borders, and the top or bottom edge on the first or last slice. Content sits inside
// the card's padding.
Rectangle {
    id: root

    default property alias content: inner.data
    property bool topEdge: false
    property bool bottomEdge: false
    property real padding: 16

    color: OstrelTheme.tokens.surface

    Item {
        id: inner

        x: root.padding
        width: root.width - 2 * root.padding
        height: root.height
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
        width: 1
        height: root.height
        color: OstrelTheme.tokens.hairline
    }

    Rectangle {
        x: root.width - 1
        width: 1
        height: root.height
        color: OstrelTheme.tokens.hairline
    }
}
