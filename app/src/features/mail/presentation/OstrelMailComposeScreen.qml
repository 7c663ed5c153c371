import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// "/mail/compose": a plain-text message from an active alias within the daily limit, then the
// sent page. Its rules live in MailComposeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "mailComposeScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = MailScreens.composeModel(root.page.arguments.draft, root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    MailHeader {
        id: header

        title: root.vm && !root.vm.sent ? root.vm.texts.title : ""
        subtitle: root.vm && !root.vm.sent ? root.vm.texts.sub : ""
        titleSize: 28
        backLabel: root.vm ? root.vm.texts.back : ""
        onBack: root.vm.back()
    }

    // The form is one list, so that a long list of aliases is built as it scrolls: the "From"
    // caption is its header, the aliases its rows, the message and its notes its footer.
    OstrelListView {
        id: form

        objectName: "mail-compose-form"
        visible: root.vm && !root.vm.sent
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        boundsBehavior: Flickable.StopAtBounds
        model: root.vm ? root.vm.aliasRows : null

        header: Column {
            x: 16
            width: form.width - 32

            MailLabel {
                caption: root.vm ? root.vm.texts.from : ""
                gap: 18
            }

            OstrelLabel {
                objectName: "mail-no-alias"
                visible: root.vm && root.vm.noAliases
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.danger
                text: root.vm ? root.vm.texts.noActiveAlias : ""
            }
        }

        delegate: OstrelCardListRow {
            id: aliasRow

            required property string localPart
            required property string title
            required property string address
            required property bool active
            required property bool chosen
            required property bool last
            required property int index

            width: form.width
            firstRow: aliasRow.index === 0
            lastRow: aliasRow.last
            rowHeight: 52

            Item {
                objectName: "mail-from-" + aliasRow.localPart
                width: aliasRow.innerWidth
                height: aliasRow.rowHeight
                opacity: aliasRow.active ? 1 : 0.45
                Accessible.role: Accessible.RadioButton
                Accessible.name: aliasRow.title
                Accessible.checked: aliasRow.chosen

                Rectangle {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: "transparent"
                    border.width: 1.5
                    border.color: aliasRow.chosen ? root.tokens.accent : root.tokens.ink50

                    Rectangle {
                        visible: aliasRow.chosen
                        anchors.centerIn: parent
                        width: 8
                        height: 8
                        radius: 4
                        color: root.tokens.accent
                    }
                }

                Column {
                    x: 42
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 56
                    spacing: 2

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        size: 13
                        text: aliasRow.title
                    }

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: aliasRow.address
                    }
                }

                OstrelPressable {
                    anchors.fill: parent
                    pressable: aliasRow.active
                    onActivated: root.vm.choose(aliasRow.localPart)
                }
            }
        }

        footer: Column {
            x: 16
            width: form.width - 32
            bottomPadding: 24

            MailLabel {
                caption: root.vm ? root.vm.texts.messageLabel : ""
                gap: 18
            }

            Rectangle {
                width: parent.width
                height: message.implicitHeight + 2
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: message

                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: [
                            { key: "mail-to", caption: root.vm ? root.vm.texts.to : "", hint: root.vm ? root.vm.texts.toHint : "", which: "to" },
                            { key: "mail-subject", caption: root.vm ? root.vm.texts.subject : "", hint: root.vm ? root.vm.texts.subjectHint : "", which: "subject" }
                        ]

                        delegate: Item {
                            id: line

                            required property var modelData

                            width: message.width
                            height: 44

                            OstrelLabel {
                                x: 12
                                width: 56
                                anchors.verticalCenter: parent.verticalCenter
                                mono: true
                                size: 9
                                color: root.tokens.ink50
                                text: line.modelData.caption
                            }

                            OstrelInput {
                                objectName: line.modelData.key
                                x: 68
                                width: parent.width - 68
                                anchors.verticalCenter: parent.verticalCenter
                                placeholder: line.modelData.hint
                                autocorrect: line.modelData.which !== "to"
                                inputMethodHints: line.modelData.which === "to" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
                                onEdited: (text) => {
                                    if (line.modelData.which === "to")
                                        root.vm.to = text
                                    else
                                        root.vm.subject = text
                                }

                                Binding on text {
                                    value: root.vm ? (line.modelData.which === "to" ? root.vm.to : root.vm.subject) : ""
                                }
                            }

                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }
                        }
                    }

                    Item {
                        width: parent.width
                        height: body.height + 24

                        OstrelInput {
                            id: body

                            objectName: "mail-body"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            maxLines: 12
                            placeholder: root.vm ? root.vm.texts.bodyHint : ""
                            onEdited: (text) => { root.vm.body = text }

                            Binding on text { value: root.vm ? root.vm.body : "" }
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "mail-to-note"
                visible: root.vm && root.vm.toNote.length > 0
                width: parent.width
                topPadding: 6
                size: 11.5
                color: root.tokens.danger
                text: root.vm ? root.vm.toNote : ""
            }

            Column {
                objectName: "mail-send-error"
                visible: root.vm && root.vm.error.shown
                width: parent.width
                topPadding: 10

                OstrelLabel {
                    visible: root.vm && !root.vm.error.panel
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 12
                    color: root.tokens.danger
                    text: root.vm ? root.vm.error.text : ""
                }

                OstrelFriendlyError {
                    visible: root.vm && root.vm.error.panel
                    width: parent.width
                    technicalText: root.vm ? root.vm.error.technical : ""
                    kind: root.vm ? root.vm.error.kind : -1
                }
            }
        }
    }

    Flickable {
        id: sentPage

        visible: root.vm && root.vm.sent
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentHeight: sentColumn.implicitHeight + 84
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: sentColumn

            x: 16
            y: 60
            width: parent.width - 32

            Rectangle {
                width: 48
                height: 48
                color: "transparent"
                border.width: 1
                border.color: root.tokens.ok

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Check
                    size: 22
                    color: root.tokens.ok
                }
            }

            OstrelLabel {
                objectName: "mail-sent-title"
                topPadding: 12
                size: 26
                weight: 700
                text: root.vm ? root.vm.texts.sentTitle : ""
            }

            OstrelLabel {
                objectName: "mail-sent-body"
                width: parent.width
                topPadding: 12
                wrapMode: Text.Wrap
                lineHeight: 1.45
                size: 13
                color: root.tokens.ink72
                text: root.vm ? root.vm.sentBody : ""
            }

            OstrelLabel {
                objectName: "mail-sent-stat"
                topPadding: 12
                mono: true
                size: 9.5
                color: root.tokens.ink50
                text: root.vm ? root.vm.sentStat : ""
            }
        }
    }

    OstrelToastAvoid {
        id: footer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight

        Rectangle {
            implicitHeight: bar.implicitHeight + 24
            color: root.tokens.bg

            Rectangle {
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            Column {
                id: bar

                x: 16
                y: 12
                width: parent.width - 32
                spacing: 8

                OstrelLabel {
                    objectName: "mail-limit-note"
                    visible: root.vm && !root.vm.sent && root.vm.limitReached
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 11.5
                    color: root.tokens.danger
                    text: root.vm ? root.vm.limitNote : ""
                }

                OstrelBtn {
                    objectName: "mail-send"
                    visible: root.vm && !root.vm.sent
                    width: parent.width
                    label: root.vm ? root.vm.sendLabel : ""
                    disabled: !root.vm || !root.vm.sendEnabled
                    action: () => root.vm.send()
                }

                OstrelBtn {
                    objectName: "mail-back-to-mail"
                    visible: root.vm && root.vm.sent
                    width: parent.width
                    label: root.vm ? root.vm.texts.backToMail : ""
                    action: () => root.vm.backToMail()
                }
            }
        }
    }
}
