import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/owned/<iccid>/topup": the owned eSIM's header, the grouped offers and the button that
// opens the confirm sheet. Its rules live in EsimTopupScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    property var sheet: null

    objectName: "esimTopupScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = EsimScreens.topupModel(String(root.page.arguments.iccid), root)
    }

    function openSheet() {
        root.sheet = root.vm.openSheet(root)
        if (!root.sheet)
            return
        OstrelDialogs.show(root, confirmSheet, { sheet: root.sheet, texts: root.vm.texts }, function(result) {
            root.vm.sheetClosed(result === "paid" || result === "support")
            if (result === "support")
                EsimScreens.openSupport()
        })
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Component {
        id: confirmSheet
        EsimTopupSheet {}
    }

    OstrelNavBar {
        id: bar
        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.navTitle : ""
        onBack: root.vm.back()
    }

    Flickable {
        id: scroll

        anchors.top: bar.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 20
            width: scroll.width - 40
            spacing: 10
            visible: root.vm !== null

            Rectangle {
                objectName: "esim-topup-header"
                visible: root.vm !== null && root.vm.header.shown === true
                width: parent.width
                height: 48
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: root.tokens.hairline

                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text { text: root.vm && root.vm.header.addingTo ? root.vm.header.addingTo : ""; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.sans(12) }
                    Text { text: root.vm && root.vm.header.name ? root.vm.header.name : ""; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.sans(12, -0.01, 700) }
                    Text { text: root.vm && root.vm.header.tail ? root.vm.header.tail : ""; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.sans(12) }
                }

                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm && root.vm.header.left ? root.vm.header.left : ""
                    textFormat: Text.PlainText
                    color: root.tokens.accent
                    font: OstrelText.mono(11, 0.04, 600)
                }
            }

            OstrelSpinner {
                visible: root.vm !== null && root.vm.state === "loading"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
            }

            Text {
                visible: root.vm !== null && (root.vm.state === "error" || root.vm.state === "empty")
                width: parent.width
                wrapMode: Text.Wrap
                text: !root.vm ? "" : root.vm.state === "error" ? root.vm.texts.loadFailed : root.vm.texts.empty
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.sans(13)
            }

            Repeater {
                model: root.vm ? root.vm.rows : []

                Loader {
                    required property var modelData

                    width: column.width
                    sourceComponent: modelData.kind === "card" ? offerCard : modelData.kind === "browse" ? browseRow
                                     : modelData.kind === "or" ? orRule : textRow

                    Component {
                        id: textRow
                        Text {
                            width: column.width
                            topPadding: modelData.kind === "label" ? 8 : 4
                            wrapMode: Text.Wrap
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: modelData.kind === "label" ? OstrelText.mono(10, 0.16) : OstrelText.sans(11)
                        }
                    }

                    Component {
                        id: orRule
                        Item {
                            width: column.width
                            height: 32
                            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width / 2 - 20; height: 1; color: root.tokens.hairline }
                            Text { anchors.centerIn: parent; text: modelData.text; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.mono(10, 0.14) }
                            Rectangle { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: parent.width / 2 - 20; height: 1; color: root.tokens.hairline }
                        }
                    }

                    Component {
                        id: browseRow
                        Item {
                            objectName: "esim-topup-browse"
                            width: column.width
                            height: 58

                            EsimDashedBox { anchors.fill: parent; color: root.tokens.ink50 }

                            Column {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 48
                                Text { width: parent.width; elide: Text.ElideRight; text: modelData.text; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.sans(13, -0.01, 600) }
                                Text { width: parent.width; elide: Text.ElideRight; text: modelData.sub; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.sans(11) }
                            }

                            OstrelIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.expanded ? OstrelIconName.ChevDown : OstrelIconName.ChevRight
                                size: 14
                                color: root.tokens.ink50
                            }

                            OstrelPressable { anchors.fill: parent; onActivated: root.vm.toggleOthers() }
                        }
                    }

                    Component {
                        id: offerCard
                        Rectangle {
                            objectName: modelData.key
                            width: column.width
                            height: offerColumn.implicitHeight + (modelData.prominent ? 28 : 24)
                            radius: 12
                            color: modelData.selected ? Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 0.08) : root.tokens.surface
                            border.width: 1
                            border.color: modelData.selected ? root.tokens.accent : root.tokens.hairline
                            Accessible.role: Accessible.Button
                            Accessible.checked: modelData.selected

                            Column {
                                id: offerColumn
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 28
                                spacing: 4

                                Item {
                                    width: parent.width
                                    height: Math.max(titles.implicitHeight, prices.implicitHeight)

                                    Column {
                                        id: titles
                                        width: parent.width - prices.width - 38
                                        Text { width: parent.width; elide: Text.ElideRight; text: modelData.title; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.sans(modelData.prominent ? 15 : 14, -0.01, 600) }
                                        Text { text: modelData.meta; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.mono(10, 0.06) }
                                    }

                                    Column {
                                        id: prices
                                        anchors.right: radio.left
                                        anchors.rightMargin: 10
                                        Text { anchors.right: parent.right; text: modelData.price; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.mono(modelData.prominent ? 17 : 15, 0, 700) }
                                        Row {
                                            visible: modelData.sale
                                            anchors.right: parent.right
                                            spacing: 6
                                            EsimSaleTag { text: root.vm.texts.saleTag }
                                            EsimStruckPrice { text: modelData.wasText; size: 10 }
                                        }
                                    }

                                    Rectangle {
                                        id: radio
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 18
                                        height: 18
                                        radius: 9
                                        color: modelData.selected ? root.tokens.accent : "transparent"
                                        border.width: 1.5
                                        border.color: modelData.selected ? root.tokens.accent : root.tokens.line
                                        Rectangle { visible: modelData.selected; anchors.centerIn: parent; width: 6; height: 6; radius: 3; color: "#FFFFFF" }
                                    }
                                }

                                Text {
                                    visible: modelData.hint.length > 0
                                    text: modelData.hint
                                    textFormat: Text.PlainText
                                    color: root.tokens.ok
                                    font: OstrelText.sans(11)
                                }
                            }

                            OstrelPressable { anchors.fill: parent; onActivated: root.vm.select(modelData.code) }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: footer

        anchors.bottom: home.top
        x: 20
        width: parent.width - 40
        spacing: 8

        Text {
            visible: root.vm !== null && root.vm.installFirst
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.vm ? root.vm.texts.installFirst : ""
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.sans(12)
        }

        OstrelBtn {
            objectName: "esim-topup-open"
            label: root.vm ? root.vm.buttonLabel : ""
            disabled: !(root.vm && root.vm.canOpen)
            action: function() { root.openSheet() }
        }

        Item { width: 1; height: 8 }
    }

    OstrelHomeIndicator {
        id: home
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
