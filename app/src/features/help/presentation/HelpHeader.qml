import QtQuick
import Ostrel.Ui

// A section caption: upper case, monospace 9, wide spacing, muted; 8 below it.
Item {
    property string label

    width: parent ? parent.width : implicitWidth
    implicitHeight: caption.implicitHeight + 8

    OstrelLabel {
        id: caption

        width: parent.width
        mono: true
        size: 9
        letter: 0.2
        color: OstrelTheme.tokens.ink50
        text: parent.label.toUpperCase()
    }
}
