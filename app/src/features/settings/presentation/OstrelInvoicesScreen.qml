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

    Flickable {
        id: list

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 32
        // Always scrollable, so that pulling down reloads a short list too.
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: if (list.contentY < -64 && root.vm) root.vm.refresh()

        Column {
            id: content

            x: 16
            y: 8
            width: parent.width - 32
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

                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.vm.selectFilter(modelData.name)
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

            Repeater {
                model: root.vm ? root.vm.groups : []

                delegate: Column {
                    id: group

                    required property var modelData

                    width: content.width
                    spacing: 8

                    OstrelLabel {
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: group.modelData.key
                    }

                    InvoiceListCard {
                        width: parent.width
                        invoices: group.modelData.invoices
                        tokens: root.tokens
                        refundedLabel: root.vm ? root.vm.texts.refunded : ""
                        onOpened: (id) => root.vm.open(id)
                    }
                }
            }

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
        }
    }
}
