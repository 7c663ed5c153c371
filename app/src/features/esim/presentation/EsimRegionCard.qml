import QtQuick
import Ostrel.Ui

// One multi-country region of the market: emoji, label and price, the data line with the sale
// marks, and the flag chips. `row` comes from the screen model.
Rectangle {
    id: root

    required property var row
    required property string saleText
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: row.key
    height: column.implicitHeight + 24
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline
    radius: 10
    Accessible.role: Accessible.Button
    Accessible.name: row.label
    Accessible.onPressAction: root.tapped()

    OstrelEmoji {
        id: emoji
        x: 14
        y: 12
        width: 22
        height: 22
        text: root.row.emoji
        pixelSize: 20
    }

    Column {
        id: column

        x: emoji.x + emoji.width + 12
        y: 12
        width: root.width - x - 14
        spacing: 3

        Row {
            width: parent.width
            spacing: 8

            Text {
                width: Math.min(implicitWidth, parent.width - (price.visible ? price.implicitWidth + 8 : 0))
                anchors.baseline: price.baseline
                text: root.row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tokens.ink
                font: OstrelText.sans(14, -0.01, 600)
            }

            Text {
                id: price
                visible: root.row.price.length > 0
                text: root.row.price
                textFormat: Text.PlainText
                color: root.tokens.accent
                font: OstrelText.sans(16, -0.01, 700)
            }
        }

        Row {
            width: parent.width
            spacing: 8

            Text {
                width: Math.min(implicitWidth, parent.width - (root.row.sale ? 120 : 0))
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.dataLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.1)
            }

            EsimSaleTag {
                visible: root.row.sale
                anchors.verticalCenter: parent.verticalCenter
                text: root.saleText
            }

            EsimStruckPrice {
                visible: root.row.sale
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.wasText
                size: 10
            }
        }

        Item { width: 1; height: 5 }

        Flow {
            width: parent.width
            spacing: 4

            Repeater {
                model: root.row.chips

                Rectangle {
                    required property var modelData

                    width: chipRow.implicitWidth + 12
                    height: chipRow.implicitHeight + 4
                    radius: 4
                    color: root.tokens.surface2
                    border.width: 1
                    border.color: root.tokens.hairline

                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 3

                        OstrelEmoji {
                            visible: modelData.flag.length > 0
                            width: visible ? 12 : 0
                            height: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.flag
                            pixelSize: 10
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: root.tokens.ink72
                            font: OstrelText.mono(9, 0.08)
                        }
                    }
                }
            }

            Text {
                visible: root.row.more.length > 0
                topPadding: 2
                leftPadding: 6
                rightPadding: 6
                text: root.row.more
                textFormat: Text.PlainText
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
