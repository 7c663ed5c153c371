import QtQuick
import Ostrel.Ui

// The text of an empty list or of an item that cannot be found.
Item {
    id: root

    property string text

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 64

    OstrelLabel {
        id: label

        x: 16
        y: 32
        width: root.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        size: 14
        color: OstrelTheme.tokens.ink50
        text: root.text
    }
}
