import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// "/mail/messages": the first page of messages, narrowed by alias. Its rules live in
// MailMessagesModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: MailScreens.messagesModel(root)

    objectName: "mailMessagesScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    MailHeader {
        id: header

        title: root.vm.texts.title
        subtitle: root.vm.texts.sub
        titleSize: 28
        backLabel: root.vm.texts.back
        onBack: root.vm.back()
        trailing: Component {
            OstrelLabel {
                objectName: "mail-messages-compose"
                mono: true
                size: 9.5
                color: OstrelTheme.tokens.accent
                text: root.vm.texts.compose
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.vm.compose()

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    onActivated: root.vm.compose()
                }
            }
        }
    }

    // The messages are built as they scroll; the card around them is drawn row by row.
    OstrelListView {
        id: list

        objectName: "mail-messages-list"
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.vm.status === "ready" ? root.vm.rows : null

        header: Column {
            x: 16
            width: list.width - 32

            ListView {
                width: parent.width
                height: 30
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                spacing: 6
                clip: true
                model: root.vm.chips

                delegate: Rectangle {
                    id: chip

                    required property var modelData

                    objectName: "mail-chip-" + (modelData.id.length > 0 ? modelData.id : "all")
                    width: chipText.implicitWidth + 24
                    height: 28
                    color: modelData.selected ? root.tokens.ink : "transparent"
                    border.width: 1
                    border.color: modelData.selected ? root.tokens.ink : root.tokens.hairline
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.onPressAction: root.vm.select(modelData.id)

                    OstrelLabel {
                        id: chipText

                        anchors.centerIn: parent
                        size: 12
                        color: chip.modelData.selected ? root.tokens.bg : root.tokens.ink72
                        text: chip.modelData.label
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.select(chip.modelData.id)
                    }
                }
            }

            OstrelSpinner {
                visible: root.vm.status === "loading"
                anchors.horizontalCenter: parent.horizontalCenter
                width: visible ? 24 : 0
                height: visible ? 24 : 0
                color: root.tokens.accent
            }

            Item { visible: root.vm.status === "error"; width: 1; height: 14 }

            MailLabel {
                visible: root.vm.status === "ready"
                caption: root.vm.countLabel
                gap: 14
            }

            Rectangle {
                objectName: "mail-messages-note"
                visible: root.vm.status === "error" || (root.vm.status === "ready" && root.vm.rows.count === 0)
                width: parent.width
                height: 56
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                OstrelLabel {
                    anchors.centerIn: parent
                    size: 13
                    color: root.tokens.ink50
                    text: root.vm.status === "error" ? root.vm.texts.loadError : root.vm.texts.empty
                }
            }
        }

        footer: Item { width: 1; height: 32 }

        delegate: OstrelCardListRow {
            id: row

            required property string messageId
            required property string title
            required property string time
            required property string subject
            required property string aliasLine
            required property bool hasBody
            required property bool last
            required property int index

            objectName: "mail-message-" + messageId
            width: list.width
            firstRow: index === 0
            lastRow: last
            rowHeight: lines.implicitHeight + 24

            Column {
                id: lines

                x: 14
                y: 12
                width: parent.width - 28

                Item {
                    width: parent.width
                    height: titleText.implicitHeight

                    OstrelLabel {
                        id: titleText

                        width: parent.width - timeText.implicitWidth - 8
                        elide: Text.ElideRight
                        size: 14
                        weight: 500
                        text: row.title
                    }

                    OstrelLabel {
                        id: timeText

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 9.5
                        color: root.tokens.ink50
                        text: row.time
                    }
                }

                OstrelLabel {
                    width: parent.width
                    topPadding: 3
                    elide: Text.ElideRight
                    size: 12.5
                    color: root.tokens.ink72
                    text: row.subject
                }

                Row {
                    width: parent.width
                    topPadding: 6
                    spacing: 6

                    OstrelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: OstrelIconName.Mask
                        size: 12
                        color: root.tokens.accent
                    }

                    OstrelLabel {
                        width: Math.min(implicitWidth, parent.width - 80)
                        elide: Text.ElideRight
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: row.aliasLine
                    }

                    OstrelLabel {
                        visible: !row.hasBody
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: root.vm.texts.noBody
                    }
                }
            }

            OstrelPressable {
                anchors.fill: parent
                pressable: row.hasBody
                onActivated: root.vm.open(row.messageId)
            }
        }
    }

    OstrelPullRefresh {
        anchors.fill: list
        flickable: list
        onRefreshRequested: root.vm.refresh()
    }
}
