import QtQuick
import Ostrel.Ui

// A note in sans 13, ink 72 %, with 14 below it.
Item {
    property string text

    width: parent ? parent.width : implicitWidth
    implicitHeight: note.implicitHeight + 14

    OstrelLabel {
        id: note

        width: parent.width
        size: 13
        wrapMode: Text.Wrap
        color: OstrelTheme.tokens.ink72
        text: parent.text
    }
}
