import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// The contact card: accent border, mail icon, title and subtitle, the unread dot, a chevron;
// the whole card reacts to a tap.
Rectangle {
    id: root

    property bool badge: false
    property string title
    property string subtitle
    signal tapped()

    objectName: "help-support-card"
    width: parent ? parent.width : implicitWidth
    implicitHeight: layout.implicitHeight + 28
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.accent
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.tapped()

    RowLayout {
        id: layout

        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        OstrelIcon {
            name: OstrelIconName.Mail
            size: 20
            color: OstrelTheme.tokens.accent
        }

        Column {
            Layout.fillWidth: true
            spacing: 3

            OstrelLabel {
                width: parent.width
                size: 14.5
                weight: 600
                wrapMode: Text.Wrap
                text: root.title
            }

            OstrelLabel {
                width: parent.width
                size: 11
                color: OstrelTheme.tokens.ink50
                wrapMode: Text.Wrap
                text: root.subtitle
            }
        }

        Rectangle {
            objectName: "help-support-badge"
            visible: root.badge
            width: 8
            height: 8
            radius: 4
            color: OstrelTheme.tokens.danger
        }

        OstrelIcon {
            name: OstrelIconName.ChevRight
            size: 14
            color: OstrelTheme.tokens.accent
        }
    }

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.tapped()
    }
}
