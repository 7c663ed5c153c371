import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/payouts": paid totals and every withdrawal, one open at a time with its details
// and receipt. Its rules live in AffiliatePayoutsModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliatePayoutsScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.texts.intro : ""

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.payoutsModel(root.page.arguments ? root.page.arguments.ref : undefined, root)
    }

    Loader {
        width: parent.width
        active: root.vm !== null
        sourceComponent: AffAsync {
            retry: root.vm.retry

            AffGrid {
                tiles: root.vm.tiles
            }

            AffLabel {
                text: root.vm.texts.history
            }

            AffCard {
                spacing: 0

                OstrelLabel {
                    visible: root.vm.rows.length === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: OstrelTheme.tokens.ink50
                    text: root.vm.texts.empty
                }

                Repeater {
                    model: root.vm.rows

                    delegate: Column {
                        id: payout

                        required property var modelData
                        required property int index

                        width: parent.width

                        Item {
                            objectName: "payout-" + payout.modelData.reference
                            width: parent.width
                            height: Math.max(headLeft.implicitHeight, headRight.implicitHeight) + 20

                            Column {
                                id: headLeft
                                y: 10
                                width: parent.width - headRight.width - 12
                                spacing: 3

                                OstrelLabel {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    size: 13
                                    weight: 600
                                    text: payout.modelData.method
                                }

                                OstrelLabel {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    mono: true
                                    size: 10
                                    color: OstrelTheme.tokens.ink50
                                    text: payout.modelData.line
                                }
                            }

                            Row {
                                id: headRight
                                y: 10
                                anchors.right: parent.right
                                spacing: 8

                                Column {
                                    spacing: 3

                                    OstrelLabel {
                                        anchors.right: parent.right
                                        mono: true
                                        size: 13
                                        font.strikeout: payout.modelData.struck
                                        color: payout.modelData.struck ? OstrelTheme.tokens.ink50 : OstrelTheme.tokens.ink
                                        text: payout.modelData.amount
                                    }

                                    OstrelLabel {
                                        anchors.right: parent.right
                                        mono: true
                                        size: 9
                                        color: root.tone(payout.modelData.statusColor)
                                        text: payout.modelData.status
                                    }
                                }

                                OstrelIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: OstrelIconName.ChevDown
                                    size: 14
                                    color: OstrelTheme.tokens.ink50
                                }
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.vm.toggle(payout.modelData.reference)
                            }
                        }

                        Column {
                            objectName: "payout-detail-" + payout.modelData.reference
                            visible: payout.modelData.expanded
                            width: parent.width
                            spacing: 6
                            bottomPadding: 12

                            Repeater {
                                model: payout.modelData.details

                                delegate: AffKV {
                                    required property var modelData
                                    key: modelData.label
                                    value: modelData.value
                                    mono: false
                                }
                            }

                            AffLink {
                                objectName: "payout-receipt-" + payout.modelData.reference
                                visible: payout.modelData.receipt
                                label: root.vm.texts.receipt
                                linkColor: root.vm.offline ? OstrelTheme.tokens.ink30 : OstrelTheme.tokens.accent
                                action: () => root.vm.openReceipt(payout.modelData.reference)
                            }
                        }

                        Rectangle {
                            visible: payout.index < root.vm.rows.length - 1
                            width: parent.width
                            height: 1
                            color: OstrelTheme.tokens.hairline
                        }
                    }
                }
            }

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 11.5
                color: OstrelTheme.tokens.ink50
                text: root.vm.texts.note
            }
        }
    }
}
