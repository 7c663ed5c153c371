import QtQuick
import Ostrel.Ui

// The SMS tab of the home: the search, the count line, the conversations (built as they scroll
// into view) and the footnote.
CallHomeList {
    id: root

    readonly property var sms: vm.sms

    objectName: "call-tab-sms"

    tabTop: Column {
        visible: root.sms.loaded
        spacing: 8
        bottomPadding: root.sms.empty ? 0 : 8

        CallEmptyState {
            visible: root.sms.empty
            text: root.sms.emptyText
        }

        OstrelInput {
            objectName: "call-sms-search"
            visible: !root.sms.empty
            width: parent.width
            placeholder: root.sms.placeholder
            autocorrect: false
            enterKeyType: Qt.EnterKeySearch
            text: root.sms.query
            onEdited: text => root.vm.setSmsQuery(text)
        }

        OstrelLabel {
            objectName: "call-sms-count"
            visible: !root.sms.empty
            mono: true
            size: 9.5
            letter: 0.18
            color: root.tokens.ink50
            text: root.sms.countLine
        }

        CallEmptyState {
            visible: root.sms.noMatches
            text: root.sms.noMatchesText
        }
    }

    tabBottom: OstrelLabel {
        objectName: "call-sms-footnote"
        visible: root.sms.footnote.length > 0
        topPadding: 8
        wrapMode: Text.Wrap
        size: 11.5
        color: root.tokens.ink50
        text: root.sms.footnote
    }

    delegate: Item {
        id: thread

        required property var row

        objectName: "call-sms-" + row.id
        x: root.inset
        width: root.inner
        height: 64

        CallAvatar {
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            initials: thread.row.initials
        }

        Column {
            x: 52
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 52 - side.width - 8
            spacing: 3

            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                size: 14.5
                weight: thread.row.unread > 0 ? 700 : 500
                text: thread.row.title
            }

            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                size: 12.5
                color: root.tokens.ink50
                text: thread.row.preview
            }
        }

        Column {
            id: side

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            OstrelLabel {
                anchors.right: parent.right
                mono: true
                size: 11
                color: root.tokens.ink50
                text: thread.row.when
            }

            Rectangle {
                objectName: "call-sms-unread-" + thread.row.id
                visible: thread.row.unread > 0
                anchors.right: parent.right
                width: Math.max(18, unread.implicitWidth + 10)
                height: 16
                radius: 8
                color: root.tokens.accent

                OstrelLabel {
                    id: unread

                    anchors.centerIn: parent
                    size: 10
                    weight: 700
                    color: "#FFFFFF"
                    text: thread.row.unread
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.tokens.hairline
        }

        OstrelPressable {
            anchors.fill: parent
            onActivated: root.vm.openThread(thread.row.id)
        }
    }
}
