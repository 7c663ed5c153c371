import QtQuick
import Ostrel.Ui

// One invoice: kind icon, title, day and payment, the amount; a paid one opens. The card row
// around it draws the hairlines.
Item {
    id: root

    property var invoice
    property var tokens
    property string refundedLabel
    signal opened()

    objectName: "invoice-" + invoice.id
    height: 62

    InvoiceKindIcon {
        id: kind

        x: 14
        anchors.verticalCenter: parent.verticalCenter
        kind: root.invoice.icon
        tokens: root.tokens
    }

    Column {
        anchors.left: kind.right
        anchors.leftMargin: 12
        anchors.right: amounts.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            size: 14
            weight: 600
            color: root.invoice.paid ? root.tokens.ink : root.tokens.ink50
            text: root.invoice.title
        }

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 10
            color: root.tokens.ink50
            text: root.invoice.subtitle
        }
    }

    Column {
        id: amounts

        anchors.right: chevron.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        OstrelLabel {
            anchors.right: parent.right
            mono: true
            size: 13
            weight: 600
            color: root.invoice.paid ? root.tokens.ink : root.tokens.ink50
            text: root.invoice.amount

            // Struck through once refunded.
            Rectangle {
                visible: root.invoice.refunded
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: parent.color
            }
        }

        OstrelLabel {
            anchors.right: parent.right
            visible: root.invoice.refunded
            mono: true
            size: 9
            color: root.tokens.ok
            text: root.refundedLabel
        }
    }

    OstrelIcon {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        opacity: root.invoice.paid ? 1 : 0
        name: OstrelIconName.ChevRight
        size: 14
        color: root.tokens.ink50
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: root.invoice.paid
        onActivated: root.opened()
    }
}
