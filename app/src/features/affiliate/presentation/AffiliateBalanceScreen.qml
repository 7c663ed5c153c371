import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/balance": the unpaid total in its parts, the pending commissions and the way to
// withdraw. Its rules live in AffiliateBalanceModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliateBalanceScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.intro : ""
    hasBottom: root.vm !== null && root.vm.loaded

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.balanceModel(root)
    }

    bottomBar: OstrelBtn {
        objectName: "bal-withdraw"
        width: parent ? parent.width : 0
        label: root.vm ? root.vm.withdrawLabel : ""
        disabled: root.vm === null || !root.vm.withdrawEnabled
        action: () => root.vm.withdraw()
    }

    Loader {
        width: parent.width
        active: root.vm !== null
        sourceComponent: AffAsync {
            retry: root.vm.retry

            AffCard {
                objectName: "bal-total"

                AffLabel {
                    text: root.vm.texts.total
                }

                OstrelLabel {
                    objectName: "bal-total-value"
                    mono: true
                    size: 30
                    weight: 500
                    text: root.vm.total
                }

                Row {
                    id: bar
                    visible: root.vm.parts.length > 0
                    width: parent.width
                    spacing: 3

                    readonly property real sum: root.vm.parts.reduce((total, part) => total + part.cents, 0)

                    Repeater {
                        model: root.vm.parts

                        delegate: Rectangle {
                            required property var modelData
                            width: Math.max(2, (bar.width - 3 * (root.vm.parts.length - 1)) * modelData.cents / Math.max(1, bar.sum))
                            height: 8
                            color: root.tone(modelData.colour)
                        }
                    }
                }

                Row {
                    visible: root.vm.parts.length > 0
                    spacing: 18

                    Repeater {
                        model: root.vm.parts

                        delegate: Column {
                            required property var modelData
                            spacing: 3

                            Row {
                                spacing: 6

                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 7
                                    height: 7
                                    color: root.tone(modelData.colour)
                                }

                                OstrelLabel {
                                    mono: true
                                    size: 8.5
                                    color: OstrelTheme.tokens.ink50
                                    text: modelData.label
                                }
                            }

                            OstrelLabel {
                                mono: true
                                size: 12
                                color: modelData.colour === "ok" ? OstrelTheme.tokens.ok : OstrelTheme.tokens.ink
                                text: modelData.amount
                            }
                        }
                    }
                }
            }

            AffLabel {
                text: root.vm.pendingHeader
            }

            AffCard {
                spacing: 0

                OstrelLabel {
                    visible: root.vm.pending.length === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: OstrelTheme.tokens.ink50
                    text: root.vm.texts.none
                }

                Repeater {
                    model: root.vm.pending

                    delegate: Item {
                        id: item

                        required property var modelData
                        required property int index

                        width: parent.width
                        height: Math.max(itemLeft.implicitHeight, itemRight.implicitHeight) + 20

                        Column {
                            id: itemLeft
                            y: 10
                            width: parent.width - itemRight.width - 12
                            spacing: 3

                            OstrelLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                size: 13
                                weight: 600
                                text: item.modelData.product
                            }

                            OstrelLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                size: 11.5
                                color: OstrelTheme.tokens.ink50
                                text: item.modelData.line
                            }
                        }

                        Column {
                            id: itemRight
                            y: 10
                            anchors.right: parent.right
                            spacing: 3

                            OstrelLabel {
                                anchors.right: parent.right
                                mono: true
                                size: 13
                                color: OstrelTheme.tokens.accent
                                text: item.modelData.amount
                            }

                            OstrelLabel {
                                anchors.right: parent.right
                                mono: true
                                size: 8.5
                                color: OstrelTheme.tokens.ink50
                                text: item.modelData.availableOn
                            }
                        }

                        Rectangle {
                            visible: item.index < root.vm.pending.length - 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: OstrelTheme.tokens.hairline
                        }
                    }
                }
            }

            AffLabel {
                visible: root.vm.hasSplit
                text: root.vm.texts.available
            }

            AffCard {
                objectName: "bal-available-split"
                visible: root.vm.hasSplit

                AffKV {
                    key: root.vm.texts.matured
                    value: root.vm.matured
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: OstrelTheme.tokens.hairline
                }

                AffKV {
                    key: root.vm.texts.carried
                    value: root.vm.carried
                }
            }

            AffLabel {
                visible: root.vm.inProgressKey.length > 0
                text: root.vm.texts.requested
            }

            AffCard {
                objectName: "bal-in-progress"
                visible: root.vm.inProgressKey.length > 0

                AffKV {
                    key: root.vm.inProgressKey
                    value: root.vm.inProgressAmount
                }
            }
        }
    }
}
