import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Support

// "/settings/support/ticket/<id>": the conversation and the reply composer. Its rules (the
// 15 s reloads among them) live in TicketDetailModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    property bool refreshing: false

    objectName: "ticketDetailScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = SupportScreens.ticketModel(Number(root.page.arguments.id) || 0, root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.navTitle : ""
        onBack: root.vm.back()
    }

    Loader {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composer.top
        active: root.vm !== null
        sourceComponent: Component {
            OstrelAsyncRetry {
                model: root.vm.retry

                // The bubbles are built as they scroll.
                OstrelListView {
                    id: list

                    objectName: "ticket-messages"
                    anchors.fill: parent
                    boundsBehavior: Flickable.DragOverBounds
                    clip: true
                    model: root.vm.messages
                    onDragEnded: {
                        if (contentY < originY - 64 && !root.refreshing) {
                            root.refreshing = true
                            root.vm.refresh()
                        }
                    }

                    header: Column {
                        x: 16
                        width: list.width - 32

                        Item { width: 1; height: 8 }

                        OstrelLabel {
                            objectName: "ticket-subject"
                            width: parent.width
                            size: 18
                            weight: 700
                            wrapMode: Text.Wrap
                            text: root.vm.subject
                        }

                        Item { width: 1; height: 8 }

                        Row {
                            spacing: 6

                            OstrelChip {
                                label: root.vm.status
                                chipColor: root.vm.statusMuted ? root.tokens.ink50 : root.tokens.accent
                            }

                            OstrelChip {
                                label: root.vm.navTitle
                                chipColor: root.tokens.ink50
                            }
                        }

                        Item { width: 1; height: 16 }

                        Rectangle {
                            visible: root.vm.hasTicket && root.vm.messages.count === 0
                            width: parent.width
                            height: emptyNote.implicitHeight + 28
                            color: root.tokens.surface
                            border.width: 1
                            border.color: root.tokens.hairline

                            OstrelLabel {
                                id: emptyNote

                                x: 14
                                y: 14
                                width: parent.width - 28
                                size: 13
                                wrapMode: Text.Wrap
                                color: root.tokens.ink72
                                text: root.vm.texts.empty
                            }
                        }
                    }

                    footer: Item { width: 1; height: 24 }

                    delegate: Column {
                        id: message

                        required property bool mine
                        required property string label
                        required property string body
                        required property int index

                        objectName: "ticket-message-" + index
                        x: 16
                        width: list.width - 32
                        spacing: 4

                        OstrelLabel {
                            width: parent.width
                            horizontalAlignment: message.mine ? Text.AlignRight : Text.AlignLeft
                            mono: true
                            size: 9
                            color: message.mine ? root.tokens.accent : root.tokens.ink50
                            text: message.label
                        }

                        Item {
                            width: parent.width
                            height: bubble.height

                            Rectangle {
                                id: bubble

                                readonly property real widest: parent.width * 0.84

                                x: message.mine ? parent.width - width : 0
                                width: Math.min(widest, bodyText.implicitWidth + 24)
                                height: bodyText.implicitHeight + 20
                                color: message.mine ? Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 0.12)
                                                    : root.tokens.surface
                                border.width: 1
                                border.color: message.mine ? Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 0.30)
                                                           : root.tokens.hairline

                                OstrelLabel {
                                    id: bodyText

                                    x: 12
                                    y: 10
                                    width: Math.min(implicitWidth, bubble.widest - 24)
                                    size: 13.5
                                    lineHeight: 1.45
                                    wrapMode: Text.Wrap
                                    text: message.body
                                }
                            }
                        }

                        Item { width: 1; height: 8 }
                    }
                }
            }
        }
    }

    OstrelToastAvoid {
        id: composer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.vm !== null && root.vm.hasTicket
        height: visible ? implicitHeight : 0

        Rectangle {
            implicitHeight: root.vm && root.vm.closed ? closedNote.implicitHeight + 28 : replyBox.implicitHeight + 24
            color: root.tokens.surface

            Rectangle {
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            OstrelLabel {
                id: closedNote

                objectName: "ticket-closed-note"
                visible: root.vm !== null && root.vm.closed
                x: 16
                y: 14
                width: parent.width - 32
                size: 13
                wrapMode: Text.Wrap
                color: root.tokens.ink50
                text: root.vm ? root.vm.texts.closedNote : ""
            }

            Column {
                id: replyBox

                visible: root.vm !== null && !root.vm.closed
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 8

                OstrelInput {
                    objectName: "ticket-reply-input"
                    width: parent.width
                    placeholder: root.vm ? root.vm.texts.replyHint : ""
                    maxLines: 4
                    error: root.vm && root.vm.sendFailed ? root.vm.texts.sendFailed : ""
                    onEdited: (text) => { root.vm.reply = text }

                    Binding on text { value: root.vm ? root.vm.reply : "" }
                }

                OstrelBtn {
                    objectName: "ticket-reply-send"
                    label: root.vm ? root.vm.texts.send : ""
                    variant: OstrelBtnVariant.Primary
                    size: OstrelBtnSize.Md
                    action: root.vm && root.vm.canSend ? function() { root.vm.send() } : null
                }
            }
        }
    }
}
