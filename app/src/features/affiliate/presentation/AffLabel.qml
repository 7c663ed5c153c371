import QtQuick
import Ostrel.Ui

// A small section label above a block.
OstrelLabel {
    width: parent ? parent.width : implicitWidth
    elide: Text.ElideRight
    mono: true
    size: 10
    letter: 0.14
    color: OstrelTheme.tokens.ink50
}
