import QtQuick
import Ostrel.Ui

// The market tab: the loading view until a first catalogue came; then the offline banner,
// the continent chips, the regional cards and the grid of countries.
Item {
    id: root

    required property var vm

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-market-tab"

    OstrelRefreshList {
        id: loading

        anchors.fill: parent
        visible: root.vm.marketLoading
        refreshing: root.vm.marketRefreshing
        contentHeight: height + 1
        onRefreshRequested: root.vm.refreshCatalog()

        Column {
            objectName: "esim-market-loading"
            anchors.centerIn: parent
            spacing: 10

            OstrelSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                strokeWidth: 2
            }

            Text {
                text: root.vm.texts.loading
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.sans(13)
            }
        }
    }

    OstrelRefreshList {
        id: list

        anchors.fill: parent
        visible: !root.vm.marketLoading
        refreshing: root.vm.marketRefreshing
        contentHeight: Math.max(height + 1, column.implicitHeight + 24)
        onRefreshRequested: root.vm.refreshCatalog()

        Column {
            id: column

            x: 20
            width: list.width - 40

            Rectangle {
                objectName: "esim-offline-catalogue"
                visible: root.vm.offline
                width: parent.width
                height: visible ? Math.max(offlineText.implicitHeight, 44) + 18 : 0
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.ink50

                Column {
                    id: offlineText

                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - retry.width - 10
                    spacing: 2

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.vm.texts.offlineTitle
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.mono(11, 0.08, 600)
                    }

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        lineHeight: 1.3
                        text: root.vm.texts.offlineBody
                        textFormat: Text.PlainText
                        color: root.tokens.ink72
                        font: OstrelText.sans(12)
                    }
                }

                Rectangle {
                    id: retry

                    objectName: "esim-offline-retry"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: retryText.implicitWidth + 24
                    height: 44
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: root.tokens.accent
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.offlineRetry
                    Accessible.onPressAction: root.vm.retryCatalog()

                    Text {
                        id: retryText
                        anchors.centerIn: parent
                        text: root.vm.texts.retry
                        textFormat: Text.PlainText
                        color: root.tokens.accent
                        font: OstrelText.sans(13, -0.01, 600)
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.retryCatalog()
                    }
                }
            }

            Item { width: 1; height: root.vm.offline ? 12 : 0 }

            Flickable {
                width: parent.width
                height: 32
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: chips
                    spacing: 6

                    Repeater {
                        model: root.vm.chips

                        Rectangle {
                            required property var modelData

                            objectName: modelData.key
                            width: chipLabel.implicitWidth + 24
                            height: 32
                            radius: 16
                            color: modelData.selected ? Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 0.08) : "transparent"
                            border.width: 1
                            border.color: modelData.selected ? root.tokens.accent : root.tokens.hairline

                            Text {
                                id: chipLabel
                                anchors.centerIn: parent
                                text: modelData.label
                                textFormat: Text.PlainText
                                color: modelData.selected ? root.tokens.accent : root.tokens.ink72
                                font: OstrelText.mono(10, 0.16)
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.selectContinent(modelData.name)
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 4 }

            Text {
                objectName: "esim-market-note"
                visible: root.vm.note.length > 0
                width: parent.width
                topPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.vm.note
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.sans(13)
            }

            EsimSectionLabel {
                visible: root.vm.regions.length > 0
                label: root.vm.regionalLabel
                count: root.vm.regions.length
                topGap: 4
            }

            Repeater {
                model: root.vm.regions

                Item {
                    required property var modelData
                    required property int index

                    width: column.width
                    height: card.height + 8

                    EsimRegionCard {
                        id: card
                        width: parent.width
                        row: modelData
                        saleText: root.vm.texts.saleTag
                        onTapped: root.vm.openRegion(index)
                    }
                }
            }

            EsimSectionLabel {
                visible: root.vm.countries.length > 0
                label: root.vm.perCountryLabel
                count: root.vm.countries.length
                topGap: 20
            }

            Grid {
                objectName: "esim-country-grid"
                visible: root.vm.countries.length > 0
                width: parent.width
                columns: 2
                spacing: 8

                Repeater {
                    model: root.vm.countries

                    EsimCountryCard {
                        required property var modelData
                        required property int index

                        width: (column.width - 8) / 2
                        height: root.vm.tileHeight
                        row: modelData
                        saleText: root.vm.texts.saleTag
                        onTapped: root.vm.openCountry(index)
                    }
                }
            }

            Item { width: 1; height: 24 }
        }
    }
}
