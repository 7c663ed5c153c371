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

    // The pending commissions are rows of the page's list, inside a card drawn in slices.
    readonly property bool loaded: root.vm !== null && root.vm.retry.view === OstrelAsyncRetryModel.Data
    rows: root.loaded ? root.vm.pending : null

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

            AffCardSlice {
                topEdge: true
                width: parent.width
                height: 16 + (none.visible ? none.implicitHeight : 0)

                OstrelLabel {
                    id: none

                    y: 16
                    visible: root.vm.pending.count === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: OstrelTheme.tokens.ink50
                    text: root.vm.texts.none
                }
            }
        }
    }

    tail: [
        AffCardSlice {
            visible: root.loaded
            bottomEdge: true
            width: parent.width
            height: 16
        },

        AffLabel {
            visible: root.loaded && root.vm.hasSplit
            text: root.vm ? root.vm.texts.available : ""
        },

        AffCard {
            objectName: "bal-available-split"
            visible: root.loaded && root.vm.hasSplit

            AffKV {
                key: root.vm ? root.vm.texts.matured : ""
                value: root.vm ? root.vm.matured : ""
            }

            Rectangle {
                width: parent.width
                height: 1
                color: OstrelTheme.tokens.hairline
            }

            AffKV {
                key: root.vm ? root.vm.texts.carried : ""
                value: root.vm ? root.vm.carried : ""
            }
        },

        AffLabel {
            visible: root.loaded && root.vm.inProgressKey.length > 0
            text: root.vm ? root.vm.texts.requested : ""
        },

        AffCard {
            objectName: "bal-in-progress"
            visible: root.loaded && root.vm.inProgressKey.length > 0

            AffKV {
                key: root.vm ? root.vm.inProgressKey : ""
                value: root.vm ? root.vm.inProgressAmount : ""
            }
        }
    ]

    row: AffCardSlice {
        id: item

        required property string key
        required property string product
        required property string line
        required property string amount
        required property string availableOn
        required property bool last

        objectName: "pending-" + key
        x: 20
        width: ListView.view.width - 40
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
                text: item.product
            }

            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                size: 11.5
                color: OstrelTheme.tokens.ink50
                text: item.line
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
                text: item.amount
            }

            OstrelLabel {
                anchors.right: parent.right
                mono: true
                size: 8.5
                color: OstrelTheme.tokens.ink50
                text: item.availableOn
            }
        }

        Rectangle {
            visible: !item.last
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: OstrelTheme.tokens.hairline
        }
    }
}
