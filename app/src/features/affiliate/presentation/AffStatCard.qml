import QtQuick
import Ostrel.Ui

// A stat of the affiliate home: caption, value, note and an optional link; the whole card taps.
Rectangle {
    id: root

    property string caption
    property string value
    property string note
    property string link
    property color valueColor: OstrelTheme.tokens.ink
    signal tapped()

    height: column.implicitHeight + 28
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 28
        spacing: 6

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 9
            color: OstrelTheme.tokens.ink50
            text: root.caption
        }

        OstrelLabel {
            objectName: root.objectName + "-value"
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 24
            weight: 500
            color: root.valueColor
            text: root.value
        }

        Item {
            width: parent.width
            height: noteText.implicitHeight

            OstrelLabel {
                id: noteText
                width: parent.width - (linkText.visible ? linkText.implicitWidth + 8 : 0)
                wrapMode: Text.Wrap
                mono: true
                size: 9
                color: OstrelTheme.tokens.ink50
                text: root.note.toUpperCase()
            }

            OstrelLabel {
                id: linkText
                visible: root.link.length > 0
                anchors.right: parent.right
                mono: true
                size: 9.5
                color: OstrelTheme.tokens.accent
                text: root.link + " \u203a"
            }
        }
    }

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.tapped()
    }
}
