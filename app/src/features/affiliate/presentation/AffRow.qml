import QtQuick
import Ostrel.Ui

// A row of an AffBox: a title over an optional subtitle, with a hairline under all but the last.
Item {
    id: root

    property string title
    property string subtitle
    property bool last: true

    width: parent ? parent.width : 0
    height: column.implicitHeight + 28

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 28
        spacing: 3

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 14
            weight: 600
            text: root.title
        }

        OstrelLabel {
            visible: root.subtitle.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            size: 12
            color: OstrelTheme.tokens.ink50
            text: root.subtitle
        }
    }

    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OstrelTheme.tokens.hairline
    }
}
