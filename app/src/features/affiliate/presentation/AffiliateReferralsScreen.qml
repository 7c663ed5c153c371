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

            AffCard {
                spacing: 0

                OstrelLabel {
                    visible: root.vm.rows.length === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: OstrelTheme.tokens.ink50
                    text: root.vm.texts.emptyFiltered
                }

                Repeater {
                    model: root.vm.rows

                    delegate: Item {
                        id: row

                        required property var modelData
                        required property int index

                        width: parent.width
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
                                text: row.modelData.email
                            }

                            OstrelLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                size: 11.5
                                color: OstrelTheme.tokens.ink50
                                text: row.modelData.line
                            }

                            OstrelLabel {
                                mono: true
                                size: 9
                                color: root.tone(row.modelData.statusColor)
                                text: row.modelData.status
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
                                font.strikeout: row.modelData.struck
                                color: row.modelData.struck ? OstrelTheme.tokens.ink50 : OstrelTheme.tokens.ink
                                text: row.modelData.paid
                            }

                            OstrelLabel {
                                anchors.right: parent.right
                                mono: true
                                size: 11
                                color: row.modelData.commissionOk ? OstrelTheme.tokens.ok : OstrelTheme.tokens.ink50
                                text: row.modelData.commission
                            }
                        }

                        Rectangle {
                            visible: row.index < root.vm.rows.length - 1
                            anchors.bottom: parent.bottom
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
                text: root.vm.rule
            }
        }
    }
}
