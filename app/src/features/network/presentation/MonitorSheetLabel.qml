import QtQuick
import Ostrel.Ui

// A section caption of the app sheet.
OstrelLabel {
    width: parent ? parent.width : 0
    bottomPadding: 6
    mono: true
    size: 9
    color: OstrelTheme.tokens.ink50
    text: ""
    font.capitalization: Font.AllUppercase
}
