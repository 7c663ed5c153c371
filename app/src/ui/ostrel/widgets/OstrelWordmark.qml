import QtQuick
import Ostrel.Ui

// The product wordmark: the initial "O" turned a quarter clockwise in the accent colour, then
// the brand word of the tone's copy in lower case.
Row {
    id: root

    property int tone: OstrelTone.Technical

    spacing: 0

    Item {
        width: initial.height
        height: initial.width
        anchors.verticalCenter: parent.verticalCenter

        Text {
            id: initial

            anchors.centerIn: parent
            rotation: 90
            text: "O"
            textFormat: Text.PlainText
            color: "#FF4200"
            font: OstrelText.initial(20.8)
            lineHeightMode: Text.FixedHeight
            lineHeight: 20.8
        }
    }

    Item { width: 0.16; height: 1 }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: OstrelBrand.brand(root.tone).toLowerCase()
        textFormat: Text.PlainText
        color: OstrelTheme.tokens.ink
        font: OstrelText.mono(16, -0.12, 800)
        lineHeightMode: Text.FixedHeight
        lineHeight: 16
    }
}
