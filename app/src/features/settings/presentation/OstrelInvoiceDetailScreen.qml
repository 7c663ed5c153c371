import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/invoices/<id>": one paid invoice with its price lines, who was billed and the
// document, copy and help actions. Its rules live in InvoiceDetailModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "invoiceDetailScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = InvoiceScreens.detailModel(Number(root.page.arguments.id), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "success" ? OstrelToastKind.Success : OstrelToastKind.Error })
        }
    }

    component Box: Rectangle {
        default property alias body: inner.data
        width: parent ? parent.width : 0
        height: inner.implicitHeight + 32
        color: OstrelTheme.tokens.surface
        border.width: 1
        border.color: OstrelTheme.tokens.hairline

        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
        }
    }

    component PriceLine: Item {
        id: line
        property string label
        property string amount
        property bool strong: false
        property bool accent: false
        property bool mono: true
        width: parent ? parent.width : 0
        height: Math.max(20, value.implicitHeight)

        OstrelLabel {
            id: key
            size: 13
            weight: parent.strong ? 700 : 400
            color: parent.accent ? OstrelTheme.tokens.accent : parent.strong ? OstrelTheme.tokens.ink : OstrelTheme.tokens.ink72
            text: parent.label
        }

        OstrelLabel {
            id: value
            anchors.right: parent.right
            width: Math.min(implicitWidth, line.width - key.implicitWidth - 12)
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            mono: line.mono
            size: 13
            weight: parent.strong ? 700 : 400
            color: parent.accent ? OstrelTheme.tokens.accent : parent.strong ? OstrelTheme.tokens.ink : OstrelTheme.tokens.ink72
            text: parent.amount
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.title : ""
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 12

            Box {
                objectName: "invoice-message"
                visible: root.vm !== null && root.vm.state !== "invoice"

                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 14
                    color: root.tokens.ink72
                    text: root.vm ? root.vm.message : ""
                }
            }

            Column {
                visible: root.vm !== null && root.vm.state === "invoice"
                width: parent.width
                spacing: 12

                Box {
                    objectName: "invoice-head"

                    Item {
                        width: parent.width
                        height: chip.height

                        OstrelLabel {
                            objectName: "invoice-number"
                            anchors.verticalCenter: parent.verticalCenter
                            mono: true
                            size: 11
                            color: root.tokens.ink72
                            text: root.vm ? root.vm.number : ""
                        }

                        OstrelChip {
                            id: chip
                            objectName: "invoice-status"
                            anchors.right: parent.right
                            label: root.vm ? root.vm.chip : ""
                            chipColor: root.vm && root.vm.refunded ? root.tokens.accent : root.tokens.ok
                        }
                    }

                    OstrelLabel {
                        objectName: "invoice-total"
                        size: 30
                        weight: 700
                        text: root.vm ? root.vm.total : ""

                        // Struck through once refunded.
                        Rectangle {
                            visible: root.vm !== null && root.vm.refunded
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.implicitWidth
                            height: 2
                            color: root.tokens.ink
                        }
                    }

                    OstrelLabel {
                        width: parent.width
                        wrapMode: Text.Wrap
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: root.vm ? root.vm.dateLine : ""
                    }
                }

                OstrelLabel {
                    mono: true
                    size: 10
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.texts.items : ""
                }

                Box {
                    objectName: "invoice-items"

                    Item {
                        width: parent.width
                        height: Math.max(32, itemText.implicitHeight)

                        InvoiceKindIcon {
                            id: kindIcon
                            kind: root.vm ? root.vm.icon : "shield"
                            tokens: root.tokens
                        }

                        Column {
                            id: itemText
                            anchors.left: kindIcon.right
                            anchors.leftMargin: 12
                            anchors.right: itemPrice.left
                            anchors.rightMargin: 8
                            spacing: 2

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 14
                                weight: 600
                                text: root.vm ? root.vm.title : ""
                            }

                            OstrelLabel {
                                visible: text.length > 0
                                size: 12
                                color: root.tokens.ink50
                                text: root.vm ? root.vm.itemDetail : ""
                            }
                        }

                        OstrelLabel {
                            id: itemPrice
                            anchors.right: parent.right
                            mono: true
                            size: 13
                            text: root.vm ? root.vm.itemPrice : ""
                        }
                    }

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: root.tokens.hairline
                    }

                    Repeater {
                        model: root.vm ? root.vm.priceLines : []

                        delegate: PriceLine {
                            required property var modelData
                            label: modelData.label
                            amount: modelData.amount
                            strong: modelData.strong
                            accent: modelData.accent
                        }
                    }
                }

                OstrelLabel {
                    mono: true
                    size: 10
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.texts.billedTo : ""
                }

                Box {
                    objectName: "invoice-billed-to"

                    Repeater {
                        model: root.vm ? root.vm.billedTo : []

                        delegate: PriceLine {
                            required property var modelData
                            label: modelData.label
                            amount: modelData.value
                            mono: false
                        }
                    }
                }

                OstrelLabel {
                    objectName: "invoice-app-store-note"
                    visible: root.vm !== null && root.vm.appStore
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 12.5
                    color: root.tokens.ink72
                    text: root.vm ? root.vm.texts.appStoreNote : ""
                }

                OstrelBtn {
                    objectName: "invoice-download"
                    visible: root.vm !== null && !root.vm.appStore
                    label: root.vm ? root.vm.texts.downloadPdf : ""
                    action: root.vm && !root.vm.downloading ? () => root.vm.download() : null
                }

                OstrelBtn {
                    objectName: "invoice-email"
                    visible: root.vm !== null && !root.vm.appStore
                    variant: OstrelBtnVariant.Secondary
                    label: root.vm ? root.vm.texts.emailCopy : ""
                    action: root.vm && !root.vm.emailing ? () => root.vm.emailCopy() : null
                }

                OstrelBtn {
                    objectName: "invoice-help"
                    variant: OstrelBtnVariant.Ghost
                    label: root.vm ? root.vm.texts.getHelp : ""
                    action: () => root.vm.getHelp(root)
                }
            }
        }
    }
}
