import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Support

// "/settings/support": the user's tickets and new tickets. Its rules live in SupportScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SupportScreens.supportModel(root)
    property bool refreshing: false

    objectName: "supportScreen"

    function newTicket() { SupportScreens.openNewTicketSheet(root, "") }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
        trailing: Component {
            Item {
                objectName: "support.newTicketPlus"
                width: 34
                height: 34

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Plus
                    size: 20
                    color: OstrelTheme.tokens.accent
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.newTicket
                    Accessible.onPressAction: root.newTicket()
                    onActivated: root.newTicket()
                }
            }
        }
    }

    OstrelAsyncRetry {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: root.vm.retry

        // The tickets are built as they scroll; the card around them is drawn row by row.
        OstrelListView {
            id: list

            objectName: "support-list"
            anchors.fill: parent
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            model: root.vm.rows
            onDragEnded: {
                if (contentY < originY - 64 && !root.refreshing) {
                    root.refreshing = true
                    root.vm.refresh()
                }
            }

            header: Column {
                width: list.width

                Item {
                    width: parent.width
                    height: root.refreshing ? 32 : 8

                    OstrelSpinner {
                        visible: root.refreshing
                        x: (parent.width - width) / 2
                        y: 4
                        width: 20
                        height: 20
                        color: root.tokens.accent
                    }
                }

                OstrelLabel {
                    objectName: "support-count"
                    x: 16
                    mono: true
                    size: 9
                    color: root.tokens.ink50
                    text: root.vm.countLine
                }

                Item { width: 1; height: 8 }

                Rectangle {
                    objectName: "support-empty"
                    visible: root.vm.rows.count === 0
                    x: 16
                    width: parent.width - 32
                    height: emptyText.implicitHeight + 28
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    OstrelLabel {
                        id: emptyText

                        x: 14
                        y: 14
                        width: parent.width - 28
                        size: 13
                        wrapMode: Text.Wrap
                        color: root.tokens.ink72
                        text: root.vm.texts.emptyList
                    }
                }
            }

            delegate: OstrelCardListRow {
                id: row

                required property var ticketId
                required property string title
                required property string meta
                required property bool open
                required property bool newReply
                required property string status
                required property bool last
                required property int index

                objectName: "ticket-row-" + ticketId
                width: list.width
                firstRow: index === 0
                lastRow: last
                rowHeight: rowLayout.implicitHeight + 26

                RowLayout {
                    id: rowLayout

                    x: 14
                    y: 13
                    width: parent.width - 28
                    spacing: 10

                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: row.open ? root.tokens.accent : root.tokens.ink30
                    }

                    Column {
                        Layout.fillWidth: true
                        spacing: 3

                        OstrelLabel {
                            width: parent.width
                            size: 14
                            weight: 500
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: row.title
                        }

                        OstrelLabel {
                            width: parent.width
                            mono: true
                            size: 10
                            elide: Text.ElideRight
                            color: root.tokens.ink50
                            text: row.meta
                        }
                    }

                    OstrelChip {
                        objectName: "ticket-new-reply"
                        visible: row.newReply
                        label: root.vm.texts.newReply
                        chipColor: root.tokens.accent
                    }

                    OstrelChip {
                        label: row.status
                        chipColor: row.open ? root.tokens.ink72 : root.tokens.ink30
                    }
                }

                OstrelPressable {
                    anchors.fill: parent
                    ringOutset: 0
                    onActivated: root.vm.openTicket(row.ticketId)
                }
            }

            footer: Column {
                x: 16
                width: list.width - 32

                Item { width: 1; height: 14 }

                OstrelBtn {
                    objectName: "support.newTicket"
                    label: root.vm.texts.newTicket
                    variant: OstrelBtnVariant.Tonal
                    size: OstrelBtnSize.Lg
                    leadingIcon: OstrelIconName.Plus
                    action: function() { root.newTicket() }
                }

                Item { width: 1; height: 12 }

                OstrelLabel {
                    width: parent.width
                    size: 11.5
                    wrapMode: Text.Wrap
                    color: root.tokens.ink50
                    text: root.vm.texts.signedInNote
                }

                Item { width: 1; height: 32 }
            }
        }
    }
}
