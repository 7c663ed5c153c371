import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// A settings-style list row: icon tile, title and one-line subtitle, a short value, and a
// trailing control, else a chevron (shown whether or not the row reacts). A row with an action
// shows the accent highlight while pressed, and takes the keyboard focus.
OstrelPressable {
    id: root

    property string title
    property int icon: -1
    property string subtitle
    property string value
    property var action: null
    property Component trailing: null
    property bool last: false

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property bool interactive: root.action !== null && root.action !== undefined

    implicitWidth: 360
    implicitHeight: layout.implicitHeight + 24
    width: parent ? parent.width : implicitWidth
    pressable: root.interactive
    ringOutset: 0
    onActivated: root.action()

    Accessible.role: interactive ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        color: root.pressed ? Qt.rgba(1, 0.259, 0, 0.06) : "transparent"
    }

    RowLayout {
        id: layout

        x: 14
        y: 12
        width: root.width - 28
        spacing: 0

        Rectangle {
            visible: root.icon >= 0
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.rightMargin: 12
            radius: 4
            color: root.tokens.surface2

            OstrelIcon {
                anchors.centerIn: parent
                name: root.icon >= 0 ? root.icon : 0
                size: 16
                color: root.tokens.ink
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: root.tokens.ink
                font: OstrelText.sans(14, -0.01, 500)
            }

            Text {
                visible: root.subtitle.length > 0
                Layout.fillWidth: true
                text: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tokens.ink50
                font: OstrelText.sans(12, 0)
            }
        }

        Text {
            visible: root.value.length > 0
            Layout.leftMargin: 12
            text: root.value
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.mono(11, 0.08)
        }

        Loader {
            Layout.leftMargin: 8
            sourceComponent: root.trailing ? root.trailing : chevron
        }
    }

    Component {
        id: chevron
        OstrelIcon {
            name: OstrelIconName.ChevRight
            size: 14
            color: root.tokens.ink50
        }
    }

    Rectangle {
        visible: !root.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }
}
