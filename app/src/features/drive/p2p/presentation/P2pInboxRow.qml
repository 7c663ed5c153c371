import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// One received file: its name, size and sender; the row opens its folder, the "x" deletes it.
Item {
    id: root

    property var item
    property var texts
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    signal openRequested()
    signal deleteRequested()

    implicitHeight: 60

    OstrelPressable {
        anchors.fill: parent
        ringOutset: 0
        onActivated: root.openRequested()
    }

    RowLayout {
        x: 14
        width: parent.width - 24
        height: parent.height
        spacing: 12

        OstrelIcon {
            name: OstrelIconName.Share
            size: 16
            color: root.tokens.accent
        }

        Column {
            Layout.fillWidth: true
            spacing: 3

            OstrelLabel {
                width: parent.width
                size: 14
                weight: 600
                elide: Text.ElideRight
                text: root.item.name
            }

            OstrelLabel {
                width: parent.width
                mono: true
                size: 11
                elide: Text.ElideRight
                color: root.tokens.ink50
                text: root.item.meta
            }
        }

        Item {
            implicitWidth: 30
            implicitHeight: 30

            OstrelIcon {
                anchors.centerIn: parent
                name: OstrelIconName.X
                size: 14
                color: root.tokens.ink50
            }

            OstrelPressable {
                anchors.fill: parent
                iconOnly: true
                Accessible.role: Accessible.Button
                Accessible.name: root.texts.delete
                Accessible.onPressAction: root.deleteRequested()
                onActivated: root.deleteRequested()
            }
        }
    }
}
