import QtQuick
import Ostrel.Ui

// Text of the design system's faces, shown as plain text (outside strings never render as
// markup). letter is an em factor.
Text {
    property bool mono: false
    property real size: 14
    property real letter: mono ? 0.14 : -0.01
    property int weight: 400

    textFormat: Text.PlainText
    color: OstrelTheme.tokens.ink
    font: mono ? OstrelText.mono(size, letter, weight) : OstrelText.sans(size, letter, weight)
}
