import QtQuick
import Ostrel.Ui

// A section caption of the mail pages: the caption upper-cased, monospace 9, muted; `gap`
// above it and 8 below.
OstrelLabel {
    property string caption
    property real gap: 18

    topPadding: gap
    bottomPadding: 8
    mono: true
    size: 9
    letter: 0.18
    color: OstrelTheme.tokens.ink50
    text: caption.toUpperCase()
}
