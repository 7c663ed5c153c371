import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// Title (sans 14), optional subtitle (sans 11, muted) and a trailing chevron; the whole row
// reacts to a tap. A hairline under every row but the last.
Item {
    id: root

    property string title
    property string subtitle
    property bool last: false
    signal tapped()

    width: parent ? parent.width : implicitWidth
    implicitHeight: layout.implicitHeight + 26
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        color: mouse.pressed ? Qt.rgba(1, 0.259, 0, 0.06) : "transparent"
    }

    RowLayout {
        id: layout

        x: 14
        y: 13
        width: root.width - 28
        spacing: 10

        Column {
            Layout.fillWidth: true
            spacing: 3

            OstrelLabel {
                width: parent.width
                size: 14
                wrapMode: Text.Wrap
                text: root.title
            }

            OstrelLabel {
                visible: root.subtitle.length > 0
                width: parent.width
                size: 11
                color: OstrelTheme.tokens.ink50
                text: root.subtitle
            }
        }

        OstrelIcon {
            name: OstrelIconName.ChevRight
            size: 14
            color: OstrelTheme.tokens.ink50
        }
    }

    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OstrelTheme.tokens.hairline
    }

    OstrelPressable {
        id: mouse
        anchors.fill: parent
        onActivated: root.tapped()
    }
}
