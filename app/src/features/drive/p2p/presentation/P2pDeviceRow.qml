import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// One of the user's devices: its dot, name and "New" badge, its line, what is queued for it,
// and its buttons. Files dropped on it are sent to it.
Rectangle {
    id: root

    property var device
    property var texts
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    signal sendRequested()
    signal confirmRequested()
    signal dropped(var urls)

    objectName: "p2p-device-" + root.device.code
    implicitHeight: column.implicitHeight + 28
    color: drop.containsDrag ? root.tokens.surface2 : root.tokens.surface
    border.width: 1
    border.color: drop.containsDrag ? root.tokens.accent : root.tokens.hairline

    DropArea {
        id: drop

        objectName: "p2p-device-drop-" + root.device.code
        anchors.fill: parent
        onDropped: (event) => {
            if (event.hasUrls)
                root.dropped(event.urls)
        }
    }

    Column {
        id: column

        x: 14
        y: 14
        width: parent.width - 28
        spacing: 6

        RowLayout {
            width: parent.width
            spacing: 8

            Rectangle {
                objectName: "p2p-device-dot-" + root.device.code
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: root.device.connected ? root.tokens.ok : root.tokens.ink30
            }

            OstrelLabel {
                Layout.fillWidth: true
                size: 15
                weight: 600
                elide: Text.ElideRight
                text: root.device.name
            }

            Rectangle {
                objectName: "p2p-device-new-" + root.device.code
                visible: root.device.needsConfirm
                implicitWidth: badge.implicitWidth + 12
                implicitHeight: 18
                color: "transparent"
                border.width: 1
                border.color: root.tokens.accent

                OstrelLabel {
                    id: badge

                    anchors.centerIn: parent
                    mono: true
                    size: 9.5
                    color: root.tokens.accent
                    text: root.texts.newBadge
                }
            }
        }

        OstrelLabel {
            objectName: "p2p-device-meta-" + root.device.code
            width: parent.width
            mono: true
            size: 11
            elide: Text.ElideRight
            color: root.tokens.ink50
            text: root.device.meta
        }

        Repeater {
            model: root.device.outgoing

            delegate: OstrelLabel {
                required property var modelData
                required property int index

                objectName: "p2p-outgoing-" + root.device.code + "-" + index
                width: column.width
                size: 12
                wrapMode: Text.Wrap
                color: modelData.done ? root.tokens.ok : root.tokens.ink72
                text: modelData.line
            }
        }

        Item { width: 1; height: 4 }

        Row {
            spacing: 8

            OstrelBtn {
                objectName: "p2p-confirm-" + root.device.code
                visible: root.device.needsConfirm
                label: root.texts.confirm
                variant: OstrelBtnVariant.Secondary
                size: OstrelBtnSize.Sm
                fullWidth: false
                action: () => root.confirmRequested()
            }

            OstrelBtn {
                objectName: "p2p-send-" + root.device.code
                label: root.texts.send
                size: OstrelBtnSize.Sm
                fullWidth: false
                action: () => root.sendRequested()
            }
        }
    }
}
