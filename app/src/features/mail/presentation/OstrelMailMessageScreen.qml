import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// "/mail/messages/<id>": one message, its body shown as selectable plain text (nothing in it is
// loaded or rendered), and the reply. Its rules live in MailMessageModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "mailMessageScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = MailScreens.messageModel(String(root.page.arguments.id), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    // The body's width and font, for the view model to cut a long paragraph where its lines end.
    Binding {
        target: root.vm
        property: "textWidth"
        value: view.width - 32
        when: root.vm !== null
    }

    Binding {
        target: root.vm
        property: "textFont"
        value: OstrelText.sans(14)
        when: root.vm !== null
    }

    MailHeader {
        id: header

        titleSize: 28
        backLabel: root.vm ? root.vm.texts.back : ""
        onBack: root.vm.back()
    }

    OstrelSpinner {
        visible: root.vm && root.vm.status === "loading"
        anchors.centerIn: parent
        width: 28
        height: 28
        color: root.tokens.accent
    }

    OstrelLabel {
        objectName: "mail-message-error"
        visible: root.vm && root.vm.status === "error"
        anchors.centerIn: parent
        size: 14
        color: root.tokens.ink50
        text: root.vm ? root.vm.texts.loadError : ""
    }

    // The body in pieces, built as they scroll: a long body never lays out more than a screen.
    OstrelListView {
        id: view

        objectName: "mail-message-pieces"
        visible: root.vm && root.vm.status === "ready"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.vm ? root.vm.bodyPieces : null

        header: Column {
            x: 16
            width: view.width - 32

            OstrelLabel {
                objectName: "mail-message-subject"
                width: parent.width
                wrapMode: Text.Wrap
                size: 22
                weight: 700
                text: root.vm ? root.vm.subject : ""
            }

            Item { width: 1; height: 14 }

            Rectangle {
                width: parent.width
                height: table.implicitHeight + 2
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: table

                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: root.vm ? root.vm.details : []

                        delegate: Item {
                            id: detail

                            required property var modelData
                            required property int index

                            width: table.width
                            height: Math.max(value.implicitHeight, 16) + 20

                            Rectangle {
                                visible: detail.index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }

                            OstrelLabel {
                                x: 12
                                y: 12
                                width: 74
                                mono: true
                                size: 9
                                letter: 0.14
                                color: root.tokens.ink50
                                text: detail.modelData.caption
                            }

                            OstrelLabel {
                                id: value

                                x: 12 + 74
                                y: 10
                                width: parent.width - x - 12
                                wrapMode: Text.WrapAnywhere
                                mono: detail.modelData.mono
                                size: detail.modelData.mono ? 11 : 12.5
                                text: detail.modelData.value
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 18 }

            OstrelLabel {
                objectName: "mail-message-no-body"
                visible: root.vm && !root.vm.bodyShown
                width: parent.width
                wrapMode: Text.Wrap
                size: 14
                color: root.tokens.ink50
                text: root.vm ? root.vm.texts.bodyUnavailable : ""
            }
        }

        footer: Item { width: 1; height: 24 }

        delegate: TextEdit {
            required property string piece
            required property int index

            objectName: "mail-message-body-" + index
            x: 16
            width: view.width - 32
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: root.tokens.ink
            selectionColor: root.tokens.accent
            font: OstrelText.sans(14)
            text: piece
        }
    }

    OstrelToastAvoid {
        id: footer

        visible: root.vm && root.vm.status === "ready"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? implicitHeight : 0

        Rectangle {
            implicitHeight: 74
            color: root.tokens.bg

            Rectangle {
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                spacing: 8

                OstrelBtn {
                    objectName: "mail-reply"
                    width: (parent.width - 8) * 2 / 3
                    label: root.vm ? root.vm.texts.reply : ""
                    action: () => root.vm.reply()
                }

                OstrelBtn {
                    objectName: "mail-delete"
                    width: (parent.width - 8) / 3
                    variant: OstrelBtnVariant.Outline
                    label: root.vm ? root.vm.texts["delete"] : ""
                    disabled: true
                }
            }
        }
    }
}
