import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// One piece of a device's card in the transfer list, so that the files sent to it are built as
// they scroll: the card's head (its dot, name and "New" badge, and its line) or one file queued
// for it; the piece that closes the card holds its buttons. Files dropped on any piece are sent
// to the device, and the whole card lights up while they hover over it.
Item {
    id: root

    property var device
    property var texts
    property bool head: true
    property int outgoingIndex: -1
    property bool closes: true
    property bool highlighted: drop.containsDrag
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color edgeColor: root.highlighted ? root.tokens.accent : root.tokens.hairline

    signal sendRequested()
    signal confirmRequested()
    signal dropped(var urls)
    signal dragHovered(bool inside)

    objectName: root.head ? "p2p-device-" + root.device.code : ""
    implicitHeight: frame.y + column.implicitHeight

    Rectangle {
        id: frame

        y: root.head ? 10 : 0
        width: parent.width
        height: parent.height - y
        color: root.highlighted ? root.tokens.surface2 : root.tokens.surface

        // The card's sides on every piece, its top over the head and its bottom under the last.
        Rectangle { width: 1; height: parent.height; color: root.edgeColor }
        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: root.edgeColor }
        Rectangle { visible: root.head; width: parent.width; height: 1; color: root.edgeColor }
        Rectangle { visible: root.closes; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.edgeColor }

        DropArea {
            id: drop

            objectName: root.head ? "p2p-device-drop-" + root.device.code : ""
            anchors.fill: parent
            onContainsDragChanged: root.dragHovered(drop.containsDrag)
            onDropped: (event) => {
                if (event.hasUrls)
                    root.dropped(event.urls)
            }
        }
    }

    Column {
        id: column

        x: 14
        y: frame.y
        width: parent.width - 28
        topPadding: root.head ? 14 : 6
        bottomPadding: root.closes ? 14 : 0
        spacing: 6

        Loader {
            visible: root.head
            active: root.head
            width: parent.width
            sourceComponent: headLines
        }

        OstrelLabel {
            objectName: root.head ? "" : "p2p-outgoing-" + root.device.code + "-" + root.outgoingIndex
            visible: !root.head
            width: parent.width
            size: 12
            wrapMode: Text.Wrap
            color: root.device.done ? root.tokens.ok : root.tokens.ink72
            text: root.head ? "" : root.device.line
        }

        Loader {
            visible: root.closes
            active: root.closes
            sourceComponent: buttons
        }
    }

    Component {
        id: headLines

        Column {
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
        }
    }

    Component {
        id: buttons

        Column {
            spacing: 6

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
}
