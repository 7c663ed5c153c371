import QtQuick
import Ostrel.Ui

// The voicemail tab of the home: the header line and the framed list.
Column {
    id: root

    property var vm
    readonly property var voicemail: vm.voicemail
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "call-tab-voicemail"
    width: parent ? parent.width : 0
    visible: voicemail.loaded
    spacing: 8

    CallEmptyState {
        visible: root.voicemail.rows.length === 0
        text: root.voicemail.empty
    }

    OstrelLabel {
        objectName: "call-vm-header"
        visible: root.voicemail.rows.length > 0
        mono: true
        size: 9.5
        letter: 0.18
        color: root.tokens.ink50
        text: root.voicemail.header
    }

    Rectangle {
        visible: root.voicemail.rows.length > 0
        width: parent.width
        height: rows.implicitHeight + 2
        color: "transparent"
        border.width: 1
        border.color: root.tokens.hairline

        Column {
            id: rows

            x: 1
            y: 1
            width: parent.width - 2

            Repeater {
                model: root.voicemail.rows

                delegate: Rectangle {
                    id: item

                    required property var modelData

                    objectName: "call-vm-" + modelData.id
                    width: rows.width
                    height: 64
                    color: root.tokens.surface

                    CallAvatar {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        size: 34
                        initials: item.modelData.initials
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
                                visible: item.modelData.unread
                                anchors.verticalCenter: parent.verticalCenter
                                width: 7
                                height: 7
                                radius: 3.5
                                color: root.tokens.accent
                            }

                            OstrelLabel {
                                width: parent.width - (item.modelData.unread ? 13 : 0)
                                elide: Text.ElideRight
                                size: 14.5
                                weight: item.modelData.unread ? 700 : 500
                                text: item.modelData.title
                            }
                        }

                        OstrelLabel {
                            width: parent.width
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            size: 12.5
                            color: root.tokens.ink50
                            text: item.modelData.transcript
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
                            text: item.modelData.when
                        }

                        OstrelLabel {
                            anchors.right: parent.right
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: item.modelData.duration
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

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.vm.openVoicemail(item.modelData.id)
                    }
                }
            }
        }
    }
}
