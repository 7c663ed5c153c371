import QtQuick
import Ostrel.Ui

// The price before a sale, muted and struck through.
Text {
    property real size: 10

    objectName: "esim-sale-was"
    textFormat: Text.PlainText
    color: OstrelTheme.tokens.ink50
    font.family: OstrelText.monoFamily
    font.pixelSize: size
    font.strikeout: true
}
