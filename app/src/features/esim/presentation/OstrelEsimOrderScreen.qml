import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/orders/<id>": the order followed until it settles (a ring and three steps), then the
// ready view with its facts and one tile per eSIM. Its rules live in EsimOrderModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: EsimScreens.orderModel(root)

    objectName: "esimOrderScreen"

    onPageChanged: {
        if (root.page) {
            root.vm.orderId = Number(root.page.arguments.orderId)
            root.vm.start()
        }
    }
    Component.onDestruction: root.vm.stop()

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: OstrelToastKind.Success })
        }
    }

    Column {
        objectName: "esim-order-progress"
        visible: !root.vm.settled
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 16

        OstrelSpinner {
            objectName: "esim-progress-ring"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            strokeWidth: 3
            color: root.tokens.accent
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.vm.title
            textFormat: Text.PlainText
            color: root.tokens.ink
            font: OstrelText.sans(22, -0.02, 700)
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.vm.subtitle
            textFormat: Text.PlainText
            color: root.tokens.ink72
            font: OstrelText.sans(13)
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Repeater {
                model: root.vm.steps

                Row {
                    required property var modelData

                    objectName: modelData.key
                    spacing: 10
                    Accessible.name: modelData.text
                    Accessible.checked: modelData.done

                    Rectangle {
                        width: 18
                        height: 18
                        radius: 9
                        color: modelData.done ? root.tokens.ok : "transparent"
                        border.width: modelData.done ? 0 : (modelData.current ? 2 : 1)
                        border.color: modelData.current ? root.tokens.accent : root.tokens.ink50

                        OstrelIcon {
                            visible: modelData.done
                            anchors.centerIn: parent
                            name: OstrelIconName.Check
                            size: 10
                            color: "#FFFFFF"
                        }
                    }

                    Text {
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: modelData.done || modelData.current ? root.tokens.ink : root.tokens.ink50
                        font: OstrelText.sans(14, -0.01, 500)
                    }
                }
            }
        }

        Text {
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.vm.statusLine
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.sans(12)
        }
    }

    Item {
        id: readyBar

        visible: root.vm.settled
        width: parent.width
        height: 44

        Text {
            objectName: "esim-order-done"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.vm.doneLabel
            textFormat: Text.PlainText
            color: root.tokens.accent
            font: OstrelText.sans(15, -0.01, 600)

            OstrelPressable {
                anchors.fill: parent
                anchors.margins: -8
                ringOutset: 0
                onActivated: root.vm.done()
            }
        }
    }

    Flickable {
        id: ready

        visible: root.vm.settled
        anchors.top: readyBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: readyColumn.implicitHeight + 24
        clip: true

        Column {
            id: readyColumn

            x: 20
            width: ready.width - 40
            spacing: 14

            Rectangle {
                width: 48
                height: 48
                radius: 12
                color: root.vm.failedStatus ? root.tokens.surface2 : root.tokens.ok

                OstrelIcon {
                    anchors.centerIn: parent
                    name: root.vm.failedStatus ? OstrelIconName.X : OstrelIconName.Check
                    size: 24
                    color: root.vm.failedStatus ? root.tokens.ink50 : "#FFFFFF"
                }
            }

            Text {
                objectName: "esim-order-title"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.vm.readyTitle
                textFormat: Text.PlainText
                color: root.tokens.ink
                font: OstrelText.sans(22, -0.02, 700)
            }

            Rectangle {
                width: parent.width
                height: facts.implicitHeight
                radius: 12
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: facts
                    width: parent.width

                    Repeater {
                        model: root.vm.readyRows

                        Item {
                            required property var modelData
                            required property int index

                            width: facts.width
                            height: 42

                            Text {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.sans(13)
                            }

                            Row {
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6

                                Text {
                                    text: modelData.value
                                    textFormat: Text.PlainText
                                    color: root.tokens.ink
                                    font: OstrelText.mono(13, 0.02, index === 3 ? 700 : 400)
                                }

                                OstrelIcon {
                                    visible: modelData.copyable
                                    name: OstrelIconName.Copy
                                    size: 14
                                    color: root.tokens.ink50
                                }
                            }

                            OstrelPressable {
                                objectName: modelData.copyable ? "esim-order-copy" : ""
                                anchors.fill: parent
                                pressable: modelData.copyable
                                onActivated: root.vm.copyOrderNumber()
                            }

                            Rectangle {
                                visible: index < 3
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }
                        }
                    }
                }
            }

            Text {
                text: root.vm.cardsCaption
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(10, 0.14)
            }

            Repeater {
                model: root.vm.cards

                Rectangle {
                    required property var modelData

                    objectName: modelData.key
                    width: readyColumn.width
                    height: tile.implicitHeight + 28
                    radius: 12
                    color: root.tokens.surface
                    border.width: 1
                    border.color: modelData.forYou ? root.tokens.accent : root.tokens.hairline

                    Column {
                        id: tile
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 10

                        Row {
                            spacing: 10

                            EsimFlag {
                                visible: root.vm.planCountries.length > 0
                                countries: root.vm.planCountries
                                regional: root.vm.planCountries.length > 1
                                width: 19
                                height: 14
                                radius: 2
                                anchors.verticalCenter: parent.verticalCenter
                            }

                            Column {
                                Text {
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    color: root.tokens.ink
                                    font: OstrelText.sans(14, -0.01, 600)
                                }
                                Text {
                                    text: modelData.line
                                    textFormat: Text.PlainText
                                    color: modelData.forYou ? root.tokens.accent : root.tokens.ink50
                                    font: OstrelText.mono(10, 0.1)
                                }
                            }
                        }

                        Row {
                            visible: modelData.ready
                            width: parent.width
                            spacing: 8

                            OstrelBtn {
                                objectName: modelData.installKey
                                fullWidth: false
                                width: (parent.width - 8) / 2
                                size: OstrelBtnSize.Md
                                variant: modelData.forYou ? OstrelBtnVariant.Primary : OstrelBtnVariant.Outline
                                label: modelData.installLabel
                                action: function() { root.vm.installCard(modelData.position, false) }
                            }

                            OstrelBtn {
                                objectName: modelData.sendKey
                                fullWidth: false
                                width: (parent.width - 8) / 2
                                size: OstrelBtnSize.Md
                                variant: OstrelBtnVariant.Ghost
                                label: modelData.sendLabel
                                action: function() { root.vm.installCard(modelData.position, true) }
                            }
                        }

                        Text {
                            visible: !modelData.ready
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: modelData.note
                            textFormat: Text.PlainText
                            color: root.tokens.ink72
                            font: OstrelText.sans(12)
                        }
                    }
                }
            }
        }
    }
}
