import QtQuick
import Ostrel.Ui

// The voicemail tab of the home: the header line and the framed list, its rows built as they
// scroll into view.
CallHomeList {
    id: root

    readonly property var voicemail: vm.voicemail

    objectName: "call-tab-voicemail"

    tabTop: Column {
        visible: root.voicemail.loaded
        spacing: 8

        CallEmptyState {
            visible: root.count === 0
            text: root.voicemail.empty
        }

        OstrelLabel {
            objectName: "call-vm-header"
            visible: root.count > 0
            mono: true
            size: 9.5
            letter: 0.18
            color: root.tokens.ink50
            text: root.voicemail.header
        }

        // The frame's top edge.
        Rectangle {
            visible: root.count > 0
            width: parent.width
            height: 1
            color: root.tokens.hairline
        }
    }

    // The frame's bottom edge.
    tabBottom: Rectangle {
        visible: root.count > 0
        height: 1
        color: root.tokens.hairline
    }

    // A row inside the frame's side edges.
    delegate: Item {
        id: frame

        required property var row

        x: root.inset
        width: root.inner
        height: 64

        Rectangle {
            width: 1
            height: parent.height
            color: root.tokens.hairline
        }

        Rectangle {
            x: parent.width - 1
            width: 1
            height: parent.height
            color: root.tokens.hairline
        }

        Rectangle {
            id: item

            objectName: "call-vm-" + frame.row.id
            x: 1
            width: parent.width - 2
            height: 64
            color: root.tokens.surface

            CallAvatar {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                initials: frame.row.initials
            }

            Column {
                x: 56
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56 - side.width - 34
                spacing: 3

                Row {
                    width: parent.width
                    spacing: 6

                    Rectangle {
                        objectName: "call-vm-new"
                        visible: frame.row.unread
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: root.tokens.accent
                    }

                    OstrelLabel {
                        width: parent.width - (frame.row.unread ? 13 : 0)
                        elide: Text.ElideRight
                        size: 14.5
                        weight: frame.row.unread ? 700 : 500
                        text: frame.row.title
                    }
                }

                OstrelLabel {
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: 12.5
                    color: root.tokens.ink50
                    text: frame.row.transcript
                }
            }

            Column {
                id: side

                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                OstrelLabel {
                    anchors.right: parent.right
                    mono: true
                    size: 11
                    color: root.tokens.ink50
                    text: frame.row.when
                }

                OstrelLabel {
                    anchors.right: parent.right
                    mono: true
                    size: 11
                    color: root.tokens.ink50
                    text: frame.row.duration
                }
            }

            OstrelIcon {
                id: chevron

                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.ChevRight
                size: 14
                color: root.tokens.ink50
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: root.vm.openVoicemail(frame.row.id)
            }
        }
    }
}
