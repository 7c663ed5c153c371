import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/<plan id>": the plan's header with its sale marks, the owned-plan banner, the facts,
// the destinations and the buy bar; a spinner while the catalogue loads, else "Plan
// unavailable". Its rules live in EsimPlanPageModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "esimDetailScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = EsimScreens.planModel(String(root.page.arguments.planId), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? (root.vm.view === "plan" ? root.vm.title : root.vm.texts.navTitle) : ""
        onBack: root.vm.back()
    }

    OstrelSpinner {
        objectName: "esim-plan-skeleton"
        visible: root.vm !== null && root.vm.view === "skeleton"
        anchors.centerIn: parent
        width: 22
        height: 22
        color: root.tokens.accent
    }

    Column {
        objectName: "esim-plan-unavailable"
        visible: root.vm !== null && root.vm.view === "unavailable"
        anchors.top: bar.bottom
        anchors.topMargin: 16
        x: 20
        width: parent.width - 40
        spacing: 16

        Rectangle {
            width: parent.width
            height: unavailable.implicitHeight + 32
            radius: 12
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline

            Column {
                id: unavailable
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8

                Text {
                    text: root.vm ? root.vm.texts.unavailableTitle : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink
                    font: OstrelText.sans(17, -0.01, 700)
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.texts.unavailableBody : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink72
                    font: OstrelText.sans(13)
                }
            }
        }

        OstrelBtn {
            label: root.vm ? root.vm.texts.back : ""
            action: function() { root.vm.back() }
        }
    }

    Flickable {
        id: scroll

        visible: root.vm !== null && root.vm.view === "plan"
        anchors.top: bar.bottom
        anchors.bottom: buyBar.top
        width: parent.width
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 20
            y: 8
            width: scroll.width - 40
            spacing: 12

            Row {
                width: parent.width
                spacing: 12

                EsimFlag {
                    countries: root.vm ? root.vm.flagCodes : []
                    regional: root.vm ? root.vm.regional : false
                    width: 40
                    height: 30
                    radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                }

                Column {
                    width: parent.width - 52
                    spacing: 4

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.vm ? root.vm.title : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(20, -0.02, 700)
                    }

                    Row {
                        spacing: 8

                        Text {
                            objectName: "esim-plan-price"
                            text: root.vm ? "USD " + root.vm.usdPrice : ""
                            textFormat: Text.PlainText
                            color: root.tokens.accent
                            font: OstrelText.mono(14, 0.04, 700)
                        }

                        EsimSaleTag {
                            visible: root.vm !== null && root.vm.onSale
                            text: root.vm ? root.vm.texts.saleTag : ""
                        }

                        EsimStruckPrice {
                            visible: root.vm !== null && root.vm.onSale
                            text: root.vm ? root.vm.wasText : ""
                            size: 12
                        }
                    }

                    Text {
                        visible: text.length > 0
                        text: root.vm ? root.vm.saleEnds : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10, 0.08)
                    }
                }
            }

            Rectangle {
                objectName: "esim-owned-plan-banner"
                visible: root.vm !== null && root.vm.owned.shown
                width: parent.width
                height: visible ? owned.implicitHeight + 24 : 0
                radius: 10
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.ok

                Column {
                    id: owned
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6

                    Text {
                        visible: text.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.vm && root.vm.owned.name ? root.vm.owned.name : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ok
                        font: OstrelText.mono(10, 0.1, 600)
                    }

                    Text {
                        visible: text.length > 0
                        text: root.vm && root.vm.owned.usage ? root.vm.owned.usage : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink72
                        font: OstrelText.mono(11, 0.06)
                    }

                    OstrelBtn {
                        visible: root.vm !== null && root.vm.owned.topup === true
                        variant: OstrelBtnVariant.Outline
                        size: OstrelBtnSize.Sm
                        label: root.vm && root.vm.owned.topupLabel ? root.vm.owned.topupLabel : ""
                        action: function() { root.vm.topUpOwned() }
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm ? root.vm.tiles : []

                    Item {
                        required property var modelData

                        width: (column.width - 8 * (root.vm.tiles.length - 1)) / root.vm.tiles.length
                        height: 74

                        Rectangle {
                            width: parent.width
                            height: 2
                            color: modelData.color === "ok" ? root.tokens.ok : modelData.color === "lime" ? root.tokens.lime : root.tokens.accent
                        }

                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 12
                            height: 30
                            spacing: 3

                            Text {
                                id: tileNumber
                                anchors.bottom: parent.bottom
                                text: modelData.number
                                textFormat: Text.PlainText
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 10
                                color: root.tokens.ink
                                font: OstrelText.mono(22, 0, 800)
                            }

                            Text {
                                visible: modelData.unit.length > 0
                                anchors.baseline: tileNumber.baseline
                                text: modelData.unit
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.mono(11, 0.04)
                            }
                        }

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 50
                            text: modelData.label
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: OstrelText.mono(9, 0.14)
                        }

                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: root.tokens.hairline
                        }
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm ? root.vm.cells : []

                    Rectangle {
                        required property var modelData

                        objectName: "esim-fact-" + modelData.icon
                        width: (column.width - 8) / 2
                        height: 48
                        radius: 8
                        opacity: modelData.ok ? 1 : 0.6
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 44

                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: modelData.label
                                textFormat: Text.PlainText
                                color: root.tokens.ink
                                font: OstrelText.sans(12, -0.01, 600)
                            }

                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: modelData.value
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.sans(11)
                            }
                        }

                        Rectangle {
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 9
                            color: modelData.ok ? root.tokens.ok : "transparent"
                            border.width: modelData.ok ? 0 : 1
                            border.color: root.tokens.ink50

                            OstrelIcon {
                                anchors.centerIn: parent
                                name: modelData.ok ? OstrelIconName.Check : OstrelIconName.X
                                size: 10
                                color: modelData.ok ? "#FFFFFF" : root.tokens.ink50
                            }
                        }
                    }
                }
            }

            Repeater {
                model: root.vm ? root.vm.textFacts : []

                Row {
                    required property var modelData

                    width: column.width
                    spacing: 8

                    Text {
                        width: 92
                        text: modelData.label
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(9, 0.14)
                    }

                    Text {
                        width: parent.width - 100
                        wrapMode: Text.Wrap
                        text: modelData.value
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(12)
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 8

                Text {
                    width: 92
                    text: root.vm ? root.vm.texts.refund : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(9, 0.14)
                }

                Text {
                    objectName: "esim-refund-policy"
                    text: root.vm ? root.vm.texts.refundLink : ""
                    textFormat: Text.PlainText
                    color: root.tokens.accent
                    font.family: OstrelText.sansFamily
                    font.pixelSize: 12
                    font.underline: true

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.openRefundPolicy()
                    }
                }
            }

            Item {
                width: parent.width
                height: 36

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm ? root.vm.destinationsLabel : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink72
                    font: OstrelText.mono(10, 0.14, 600)
                }

                OstrelIcon {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.ChevDown
                    size: 14
                    color: root.tokens.ink50
                    rotation: root.vm && root.vm.destinationsExpanded ? 180 : 0
                }

                OstrelPressable {
                    objectName: "esim-plan-destinations"
                    anchors.fill: parent
                    onActivated: root.vm.toggleDestinations()
                }
            }

            Repeater {
                model: root.vm && root.vm.destinationsExpanded ? root.vm.destinations : []

                Row {
                    required property var modelData

                    width: column.width
                    spacing: 10

                    EsimFlag { countries: [modelData.code]; width: 22; height: 16; radius: 2 }

                    Text {
                        text: modelData.name
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(13)
                    }

                    Text {
                        visible: modelData.carriers.length > 0
                        text: modelData.carriers
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10, 0.06)
                    }
                }
            }
        }
    }

    Loader {
        id: buyBar

        anchors.bottom: home.top
        width: parent.width
        height: item && item.visible ? item.height : 0
        active: root.vm !== null && root.vm.view === "plan"

        sourceComponent: EsimBuyBar {
            width: buyBar.width
            bar: root.vm.bar
        }
    }

    OstrelHomeIndicator {
        id: home
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
