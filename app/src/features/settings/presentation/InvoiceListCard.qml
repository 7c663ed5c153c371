import QtQuick
import Ostrel.Ui

// The invoices of one month in a bordered box, one InvoiceTile each.
Rectangle {
    id: root

    property var invoices: []
    property var tokens
    property string refundedLabel
    signal opened(var id)

    height: tiles.implicitHeight + 2
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline

    Column {
        id: tiles

        x: 1
        y: 1
        width: parent.width - 2

        Repeater {
            model: root.invoices

            delegate: InvoiceTile {
                required property var modelData
                required property int index

                width: tiles.width
                invoice: modelData
                last: index === root.invoices.length - 1
                tokens: root.tokens
                refundedLabel: root.refundedLabel
                onOpened: root.opened(modelData.id)
            }
        }
    }
}
