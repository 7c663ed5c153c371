import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/invoices": the year's spending, the filter chips and the invoices by month. Its
// rules live in InvoicesModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "invoicesScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = InvoiceScreens.invoicesModel(root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.title : ""
        onBack: root.vm.back()
    }

    // The months and their invoices are built as they scroll; each month's card is drawn row by
    // row.
    OstrelListView {
        id: list

        objectName: "invoices-list"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Always scrollable, so that pulling down reloads a short list too.
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.vm ? root.vm.rows : null
        onDragEnded: if (list.contentY < list.originY - 64 && root.vm) root.vm.refresh()

        header: Column {
            id: content

            x: 16
            width: list.width - 32
            topPadding: 8
            spacing: 14

            // The summary of this year's paid invoices.
            Rectangle {
                objectName: "invoices-summary"
                visible: root.vm !== null && root.vm.hasSummary
                width: parent.width
                height: 78
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Row {
                    anchors.fill: parent

                    Repeater {
                        model: root.vm ? [
                            { caption: root.vm.spentCaption, value: root.vm.spent, key: "spent" },
                            { caption: root.vm.texts.purchases, value: root.vm.purchases, key: "count" },
                        ] : []

                        delegate: Column {
                            required property var modelData

                            width: parent.width / 2
                            topPadding: 16
                            leftPadding: 16
                            spacing: 6

                            OstrelLabel {
                                mono: true
                                size: 9
                                color: root.tokens.ink50
                                text: modelData.caption
                            }

                            OstrelLabel {
                                objectName: "invoices-summary-" + modelData.key
                                size: 22
                                weight: 700
                                text: modelData.value
                            }
                        }
                    }
                }
            }

            Flickable {
                visible: root.vm !== null && root.vm.hasSummary
                width: parent.width
                height: 32
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true

                Row {
                    id: chips

                    spacing: 8

                    Repeater {
                        model: root.vm ? root.vm.filters : []

                        delegate: Rectangle {
                            required property var modelData

                            objectName: "invoices.filter." + modelData.name
                            width: chipText.implicitWidth + 24
                            height: 32
                            color: modelData.selected ? Qt.rgba(1, 0.259, 0, 0.08) : "transparent"
                            border.width: 1
                            border.color: modelData.selected ? "#FF4200" : root.tokens.hairline

                            OstrelLabel {
                                id: chipText

                                anchors.centerIn: parent
                                mono: true
                                size: 10
                                letter: 0.12
                                color: modelData.selected ? "#FF4200" : root.tokens.ink72
                                text: modelData.label
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.selectFilter(modelData.name)
                            }
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "invoices-note"
                visible: root.vm !== null && root.vm.note.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.vm ? root.vm.note : ""
            }

        }

        delegate: Loader {
            id: entry

            required property bool month
            required property string label
            required property var invoice
            required property bool first
            required property bool last

            width: list.width
            sourceComponent: month ? monthLabel : invoiceRow

            Component {
                id: monthLabel

                Item {
                    height: caption.y + caption.implicitHeight + 8

                    OstrelLabel {
                        id: caption

                        x: 16
                        y: 14
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: entry.label
                    }
                }
            }

            Component {
                id: invoiceRow

                OstrelCardListRow {
                    firstRow: entry.first
                    lastRow: entry.last
                    rowHeight: 62

                    InvoiceTile {
                        width: parent.width
                        invoice: entry.invoice
                        tokens: root.tokens
                        refundedLabel: root.vm ? root.vm.texts.refunded : ""
                        onOpened: root.vm.open(entry.invoice.id)
                    }
                }
            }
        }

        footer: Column {
            x: 16
            width: list.width - 32
            topPadding: 14

            Row {
                objectName: "invoices-email-note"
                visible: root.vm !== null && root.vm.emailNote.length > 0
                width: parent.width
                spacing: 8

                OstrelIcon {
                    name: OstrelIconName.Mail
                    size: 12
                    color: root.tokens.ink50
                }

                OstrelLabel {
                    width: parent.width - 20
                    wrapMode: Text.Wrap
                    size: 11.5
                    lineHeight: 1.4
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.emailNote : ""
                }
            }

            Item { width: 1; height: 24 }
        }
    }
}
