import QtQuick
import Ostrel.Ui

// One country tile of the market grid: flag, name, data line and, at the bottom, the sale
// marks and the price with the first carrier. Its height is the grid's.
Rectangle {
    id: root

    required property var row
    required property string saleText
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: row.key
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline
    radius: 10
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.onPressAction: root.tapped()

    Column {
        x: 14
        y: 14
        width: root.width - 28
        spacing: 0

        EsimFlag {
            countries: [root.row.iso]
            width: 22
            height: 22
            radius: 11
        }

        Item { width: 1; height: 8 }

        Text {
            width: parent.width
            text: root.row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.tokens.ink
            font: OstrelText.sans(13, -0.01, 600)
        }

        Item { width: 1; height: 3 }

        Text {
            width: parent.width
            text: root.row.dataLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.tokens.ink50
            font: OstrelText.mono(10, 0.1)
        }
    }

    Column {
        visible: root.row.priced
        x: 14
        width: root.width - 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        spacing: 4

        Row {
            visible: root.row.sale
            spacing: 6
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            transformOrigin: Item.Left

            EsimSaleTag { text: root.saleText }
            EsimStruckPrice { text: root.row.wasText; size: 10; anchors.verticalCenter: parent.verticalCenter }
        }

        Item {
            width: parent.width
            height: price.height

            Text {
                id: price
                width: Math.min(implicitWidth, Math.max(0, parent.width - 6))
                text: root.row.price
                textFormat: Text.PlainText
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                maximumLineCount: 1
                color: root.tokens.accent
                font: OstrelText.sans(18, -0.01, 700)
            }

            Text {
                x: price.width + 6
                width: Math.max(0, parent.width - x)
                anchors.baseline: price.baseline
                horizontalAlignment: Text.AlignRight
                text: root.row.carrier
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tokens.ink50
                font: OstrelText.mono(9, 0.08)
            }
        }
    }

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.tapped()
    }
}
