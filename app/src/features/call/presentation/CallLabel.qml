import QtQuick
import Ostrel.Ui

// A caption above a field or a card, with an optional trailing view at the end of its row.
Item {
    id: root

    property string text
    property Component trailing: null

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(caption.implicitHeight, tail.height) + 8

    OstrelLabel {
        id: caption

        width: root.width - tail.width
        elide: Text.ElideRight
        mono: true
        size: 9
        letter: 0.18
        color: OstrelTheme.tokens.ink50
        text: root.text
    }

    Loader {
        id: tail

        anchors.right: parent.right
        sourceComponent: root.trailing
    }
}
