import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// A banner the shell lays over its content, 12 from the sides and 8 from the top of its
// parent: an accent stripe and icon, a title and a muted line, and a chevron, on a card with a
// soft shadow. It cross-fades in 220 ms; a tap or a vertical swipe is the owner's to handle.
Item {
    id: root

    property bool shown: false
    property string title
    property string body
    property int icon: OstrelIconName.Mail
    property alias bannerName: banner.objectName
    signal tapped()
    signal swiped(real velocityY)

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    x: 12
    y: 8
    width: parent ? parent.width - 24 : 0
    height: banner.height

    Rectangle {
        id: banner

        visible: opacity > 0
        opacity: root.shown ? 1 : 0
        width: parent.width
        height: bannerRow.implicitHeight + 24
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.body
        Accessible.onPressAction: root.tapped()

        Behavior on opacity {
            NumberAnimation { duration: 220 }
        }

        // The soft shadow under the banner.
        Rectangle {
            z: -1
            x: 0
            y: 4
            width: parent.width
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.2)
            opacity: 0.5
            radius: 2
        }

        Rectangle {
            width: 3
            height: parent.height
            color: root.tokens.accent
        }

        RowLayout {
            id: bannerRow

            x: 16
            y: 12
            width: parent.width - 28
            spacing: 12

            OstrelIcon {
                name: root.icon
                size: 18
                color: root.tokens.accent
            }

            Column {
                Layout.fillWidth: true
                spacing: 2

                OstrelLabel {
                    width: parent.width
                    size: 14
                    weight: 600
                    elide: Text.ElideRight
                    text: root.title
                }

                OstrelLabel {
                    visible: root.body.length > 0
                    width: parent.width
                    size: 12
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: root.tokens.ink50
                    text: root.body
                }
            }

            OstrelIcon {
                name: OstrelIconName.ChevRight
                size: 14
                color: root.tokens.ink50
            }
        }

        DragHandler {
            id: drag

            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: {
                if (!active)
                    root.swiped(drag.centroid.velocity.y)
            }
        }

        TapHandler {
            onTapped: root.tapped()
        }
    }
}
