import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/referrals": the tiles, visitors by source and the sign-ups under a status
// filter. Its rules live in AffiliateReferralsModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliateReferralsScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.texts.intro : ""

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.referralsModel(root)
    }

    // The referrals are rows of the page's list, inside a card drawn in slices.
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
                visible: root.vm.sources.length > 0
                text: root.vm.texts.bySource
            }

            AffCard {
                visible: root.vm.sources.length > 0
                spacing: 0

                Repeater {
                    model: root.vm.sources

                    delegate: Column {
                        id: source

                        required property var modelData
                        required property int index

                        width: parent.width
                        spacing: 6
                        topPadding: index === 0 ? 0 : 10
                        bottomPadding: index === root.vm.sources.length - 1 ? 0 : 10

                        Item {
                            width: parent.width
                            height: sourceName.implicitHeight

                            OstrelLabel {
                                id: sourceName
                                width: parent.width - sourceLine.implicitWidth - 12
                                elide: Text.ElideRight
                                size: 13
                                weight: 600
                                text: source.modelData.name
                            }

                            OstrelLabel {
                                id: sourceLine
                                anchors.right: parent.right
                                mono: true
                                size: 10
                                color: OstrelTheme.tokens.ink50
                                text: source.modelData.line
                            }
                        }

                        Rectangle {
                            width: parent.width
                            height: 4
                            color: OstrelTheme.tokens.surface2

                            Rectangle {
                                width: parent.width * source.modelData.fraction
                                height: parent.height
                                color: OstrelTheme.tokens.accent
                            }
                        }

                        Rectangle {
                            visible: source.index < root.vm.sources.length - 1
                            width: parent.width
                            height: 1
                            color: OstrelTheme.tokens.hairline
                        }
                    }
                }
            }

            AffLabel {
                text: root.vm.header
            }

            Flickable {
                width: parent.width
                height: chips.implicitHeight
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true

                Row {
                    id: chips
                    spacing: 6

                    Repeater {
                        model: root.vm.filters

                        delegate: AffChip {
                            required property var modelData
                            objectName: "ref-filter-" + modelData.value
                            label: modelData.label
                            selected: modelData.selected
                            action: () => root.vm.setFilter(modelData.value)
                        }
                    }
                }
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
                    text: root.vm.texts.emptyFiltered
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
            text: root.vm ? root.vm.rule : ""
        }
    ]

    row: AffCardSlice {
        id: row

        required property string key
        required property string email
        required property string line
        required property string status
        required property string statusColor
        required property string paid
        required property bool struck
        required property string commission
        required property bool commissionOk
        required property bool last

        objectName: "referral-" + key
        x: 20
        width: ListView.view.width - 40
        height: left.implicitHeight + 20

        Column {
            id: left
            y: 10
            width: parent.width - right.width - 12
            spacing: 3

            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                size: 13
                weight: 600
                text: row.email
            }

            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                size: 11.5
                color: OstrelTheme.tokens.ink50
                text: row.line
            }

            OstrelLabel {
                mono: true
                size: 9
                color: root.tone(row.statusColor)
                text: row.status
            }
        }

        Column {
            id: right
            y: 10
            anchors.right: parent.right
            spacing: 3

            OstrelLabel {
                anchors.right: parent.right
                mono: true
                size: 13
                font.strikeout: row.struck
                color: row.struck ? OstrelTheme.tokens.ink50 : OstrelTheme.tokens.ink
                text: row.paid
            }

            OstrelLabel {
                anchors.right: parent.right
                mono: true
                size: 11
                color: row.commissionOk ? OstrelTheme.tokens.ok : OstrelTheme.tokens.ink50
                text: row.commission
            }
        }

        Rectangle {
            visible: !row.last
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: OstrelTheme.tokens.hairline
        }
    }
}
