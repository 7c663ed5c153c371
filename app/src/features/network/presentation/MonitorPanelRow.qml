import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One row of the panel's list: a card's header or one of its destinations, over its piece of
// the card's frame (the rounded top with the header, the rounded bottom with the card's last
// row), then the gap before the next card.
Item {
    id: row

    required property bool header
    required property var card
    required property var destination
    required property string cardKey
    required property bool cardBlocked
    required property bool hasHosts
    required property bool closes
    required property bool gapAfter
    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    height: piece.height + (row.gapAfter ? 6 : 0)

    Item {
        id: piece

        width: parent.width
        height: content.item ? content.item.implicitHeight + (!row.header && row.closes ? 1 : 0) : 0
        clip: true

        // The frame runs on past the piece's open ends, where the clip cuts it off.
        Rectangle {
            y: row.header ? 0 : -14
            width: parent.width
            height: piece.height + (row.header ? 0 : 14) + (row.closes ? 0 : 14)
            radius: 12
            color: row.tokens.surface
            border.width: 1
            border.color: row.cardBlocked ? row.tokens.danger : row.tokens.hairline
        }

        Loader {
            id: content

            x: row.header ? 0 : 1
            width: row.header ? parent.width : parent.width - 2
            sourceComponent: row.header ? headerPiece : destinationPiece
        }
    }

    Component {
        id: headerPiece

        MonitorServiceCard {
            card: row.card
            hasHosts: row.hasHosts
            noFlowText: row.vm.noActiveFlowText
            othersSubtitle: row.vm.othersSubtitle
            onTapped: row.vm.openApp(row.cardKey)
        }
    }

    Component {
        id: destinationPiece

        MonitorDestinationRow {
            destination: row.destination
            cardLabel: row.cardKey
        }
    }
}
