import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/country/<iso>" and "/esim/region/<label>": the art, the plans by price as selectable
// cards, the regional alternatives and the buy bar. Its rules live in EsimScopePlansModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "esimScopePlansScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = EsimScreens.scopeModel(String(root.page.arguments.scope), String(root.page.arguments.code), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.title : ""
        titleLeading: root.vm ? (root.vm.kind === "country" ? flag : emoji) : null
        onBack: root.vm.back()
    }

    Component {
        id: flag
        EsimFlag { countries: [root.vm.flagCode]; width: 24; height: 18; radius: 3 }
    }

    Component {
        id: emoji
        OstrelEmoji { width: 20; height: 20; text: root.vm.regionEmoji; pixelSize: 18 }
    }

    // The plans are rows of a list built as it scrolls: the art and the heading above them,
    // the regional alternatives below.
    ListView {
        id: scroll

        anchors.top: bar.bottom
        anchors.bottom: buyBar.top
        width: parent.width
        clip: true
        spacing: 8
        visible: root.vm !== null
        model: root.vm ? root.vm.plans : null
        // Tab and the arrows take the rows in reading order, after a scroll back up too.
        Component.onCompleted: OstrelRowOrder.keep(scroll)

        header: Item {
            width: scroll.width
            height: top.implicitHeight

            Column {
                id: top

                x: 20
                width: scroll.width - 40
                topPadding: 8
                bottomPadding: 8
                spacing: 8

                EsimDestinationArt {
                    width: parent.width
                    artKey: root.vm ? root.vm.artKey : ""
                    shapes: root.vm ? root.vm.artShapes : []
                    accentLandmark: root.vm ? root.vm.artAccent : false
                    skew: root.vm ? root.vm.artSkew : 0
                    title: root.vm ? root.vm.title : ""
                    tag: root.vm ? root.vm.artTag : ""
                }

                Item {
                    width: parent.width
                    height: 40

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.vm ? root.vm.texts.chooseDataPlan : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(16, -0.01, 700)
                    }

                    Rectangle {
                        objectName: "esim-currency-usd"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: currencyRow.implicitWidth + 16
                        height: 30
                        radius: 15
                        color: "transparent"
                        border.width: 1
                        border.color: root.tokens.hairline

                        Row {
                            id: currencyRow
                            anchors.centerIn: parent
                            spacing: 4
                            OstrelIcon { name: OstrelIconName.ChevDown; size: 12; color: root.tokens.ink72; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: "USD"; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.mono(11, 0.1, 600) }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: OstrelDialogs.showScrollSheet(root, currencySheet, {})
                        }
                    }
                }

                Text {
                    objectName: "esim-scope-no-plans"
                    visible: root.vm !== null && root.vm.noPlans
                    width: parent.width
                    topPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    text: root.vm ? root.vm.texts.noPlans : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.sans(13)
                }
            }
        }

        delegate: EsimPlanCard {
            id: card

            required row

            x: 20
            width: scroll.width - 40
            texts: root.vm.texts
            onSelect: root.vm.select(card.row.id)
            onDetails: root.vm.openDetails(card.row.id)
        }

        footer: Item {
            width: scroll.width
            height: (regional.visible ? 8 + regional.implicitHeight : 0) + 16

            Column {
                id: regional

                x: 20
                y: 8
                width: scroll.width - 40
                visible: root.vm !== null && root.vm.regionalSection.length > 0
                spacing: 6
                topPadding: 12

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.regionalSection : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink
                    font: OstrelText.sans(15, -0.01, 700)
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.texts.regionalHint : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.sans(12)
                }

                Repeater {
                    model: root.vm ? root.vm.regionalRows : []

                    Rectangle {
                        required property var modelData

                        objectName: modelData.key
                        width: regional.width
                        height: 52
                        radius: 10
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Rectangle {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: modelData.color === "lime" ? root.tokens.lime : modelData.color === "ok" ? root.tokens.ok : root.tokens.accent
                        }

                        Column {
                            x: 32
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32 - 36

                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: modelData.name
                                textFormat: Text.PlainText
                                color: root.tokens.ink
                                font: OstrelText.sans(14, -0.01, 600)
                            }

                            Text {
                                text: modelData.count
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.mono(10, 0.1)
                            }
                        }

                        OstrelIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 16
                            color: root.tokens.ink50
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.openRegion(modelData.label)
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: buyBar

        anchors.bottom: home.top
        width: parent.width
        height: item ? item.height : 0
        active: root.vm !== null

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

    Component {
        id: currencySheet

        EsimCurrencySheet {
            vm: root.vm
        }
    }
}
