import QtQuick
import Ostrel.Ui

// One plan of a destination: network badge, data and days; the details button, the sale marks,
// the price and the selection radio. A tap elsewhere than on the details selects it.
Rectangle {
    id: root

    required property var row
    required property var texts
    signal select()
    signal details()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: row.key
    height: 92
    radius: 12
    color: row.selected ? Qt.rgba(tokens.accent.r, tokens.accent.g, tokens.accent.b, 0.08) : tokens.surface
    border.width: 1
    border.color: row.selected ? tokens.accent : tokens.hairline

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.select()
    }

    Item {
        x: 14
        y: 12
        width: root.width - 28
        height: 30

        Rectangle {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: 3
            color: "transparent"
            border.width: 1
            border.color: root.row.fiveG ? root.tokens.ok : root.tokens.ink50

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.row.badge
                textFormat: Text.PlainText
                color: root.row.fiveG ? root.tokens.ok : root.tokens.ink50
                font: OstrelText.mono(9, 0.12, 600)
            }
        }

        Row {
            x: badge.width + 10
            width: parent.width - x - days.implicitWidth - 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            clip: true

            Text {
                id: number
                text: root.row.dataNumber
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tokens.ink
                font: OstrelText.sans(20, -0.02, 700)
            }

            Text {
                visible: root.row.dataUnit.length > 0
                anchors.baseline: number.baseline
                text: root.row.dataUnit
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.sans(12, -0.01, 500)
            }
        }

        Text {
            id: days
            visible: root.row.days.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.days
            textFormat: Text.PlainText
            color: root.tokens.ink72
            font: OstrelText.mono(11, 0.08)
        }
    }

    Item {
        x: 14
        y: 50
        width: root.width - 28
        height: 30

        Rectangle {
            id: detailsButton
            objectName: root.row.detailsKey
            anchors.verticalCenter: parent.verticalCenter
            width: detailsText.implicitWidth + 16
            height: 28
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: root.tokens.hairline

            Text {
                id: detailsText
                anchors.centerIn: parent
                text: root.texts.planDetails
                textFormat: Text.PlainText
                color: root.tokens.ink72
                font: OstrelText.sans(12, -0.01, 500)
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: root.details()
            }
        }

        EsimSaleTag {
            visible: root.row.sale
            x: detailsButton.width + 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.texts.saleTag
        }

        Row {
            anchors.right: radio.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Text {
                anchors.baseline: price.baseline
                text: "USD "
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.08)
            }

            EsimStruckPrice {
                visible: root.row.sale
                anchors.baseline: price.baseline
                text: root.row.wasText
                size: 12
            }

            Text {
                id: price
                text: root.row.price
                textFormat: Text.PlainText
                color: root.tokens.ink
                font: OstrelText.sans(20, -0.02, 700)
            }
        }

        Rectangle {
            id: radio
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: root.row.selected ? root.tokens.accent : "transparent"
            border.width: root.row.selected ? 0 : 1.5
            border.color: root.tokens.ink50
            Accessible.role: Accessible.RadioButton
            Accessible.checked: root.row.selected
            Accessible.name: root.row.selected ? root.texts.selected : ""

            Rectangle {
                visible: root.row.selected
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: "#FFFFFF"
            }
        }
    }
}
