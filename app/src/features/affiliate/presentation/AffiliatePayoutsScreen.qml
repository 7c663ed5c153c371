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

    // The withdrawals are rows of the page's list, inside the history card drawn in slices.
    readonly property bool loaded: root.vm !== null && root.vm.retry.view === OstrelAsyncRetryModel.Data
    rows: root.loaded ? root.vm.rows : null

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

            AffCardSlice {
                topEdge: true
                width: parent.width
                height: 16 + (empty.visible ? empty.implicitHeight : 0)

                OstrelLabel {
                    id: empty

                    y: 16
                    visible: root.vm.rows.count === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: OstrelTheme.tokens.ink50
                    text: root.vm.texts.empty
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

        OstrelLabel {
            visible: root.loaded
            width: parent.width
            wrapMode: Text.Wrap
            size: 11.5
            color: OstrelTheme.tokens.ink50
            text: root.vm ? root.vm.texts.note : ""
        }
    ]

    row: AffCardSlice {
        id: payout

        required property string reference
        required property string method
        required property string line
        required property string amount
        required property bool struck
        required property string status
        required property string statusColor
        required property bool expanded
        required property var details
        required property bool receipt
        required property bool last

        x: 20
        width: ListView.view.width - 40
        height: body.implicitHeight

        Column {
            id: body

            width: parent.width

            Item {
                objectName: "payout-" + payout.reference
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
                        text: payout.method
                    }

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 10
                        color: OstrelTheme.tokens.ink50
                        text: payout.line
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
                            font.strikeout: payout.struck
                            color: payout.struck ? OstrelTheme.tokens.ink50 : OstrelTheme.tokens.ink
                            text: payout.amount
                        }

                        OstrelLabel {
                            anchors.right: parent.right
                            mono: true
                            size: 9
                            color: root.tone(payout.statusColor)
                            text: payout.status
                        }
                    }

                    OstrelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: OstrelIconName.ChevDown
                        size: 14
                        color: OstrelTheme.tokens.ink50
                    }
                }

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.toggle(payout.reference)
                }
            }

            // Built only while the row is open.
            Loader {
                width: parent.width
                active: payout.expanded
                visible: active
                sourceComponent: Column {
                    objectName: "payout-detail-" + payout.reference
                    width: parent ? parent.width : 0
                    spacing: 6
                    bottomPadding: 12

                    Repeater {
                        model: payout.details

                        delegate: AffKV {
                            required property var modelData
                            key: modelData.label
                            value: modelData.value
                            mono: false
                        }
                    }

                    AffLink {
                        objectName: "payout-receipt-" + payout.reference
                        visible: payout.receipt
                        label: root.vm.texts.receipt
                        linkColor: root.vm.offline ? OstrelTheme.tokens.ink30 : OstrelTheme.tokens.accent
                        action: () => root.vm.openReceipt(payout.reference)
                    }
                }
            }

            Rectangle {
                visible: !payout.last
                width: parent.width
                height: 1
                color: OstrelTheme.tokens.hairline
            }
        }
    }
}
