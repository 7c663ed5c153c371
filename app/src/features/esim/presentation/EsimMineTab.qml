import QtQuick
import Ostrel.Ui

// The mine tab: the owned eSIMs as cards, the empty state, or the loading and retry view
// until a first list came.
Item {
    id: root

    required property var vm

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-mine-tab"

    OstrelAsyncRetry {
        anchors.fill: parent
        visible: !root.vm.mineHasList
        model: root.vm.mineRetry
    }

    // The cards are rows of a list built as it scrolls; the browse button or the empty state
    // come after them.
    ListView {
        id: list

        anchors.fill: parent
        visible: root.vm.mineHasList
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        spacing: 8
        model: root.vm.esims
        // Tab and the arrows take the rows in reading order, after a scroll back up too.
        Component.onCompleted: OstrelRowOrder.keep(list)

        delegate: EsimOwnedCard {
            required row

            x: 20
            width: list.width - 40
            phoneLabel: root.vm.texts.phoneLabel
            onTapped: root.vm.openEsim(index)
            onInstall: root.vm.installEsim(index)
        }

        footer: Column {
            x: 20
            width: list.width - 40
            topPadding: list.count > 0 ? 8 : 0
            bottomPadding: 24
            spacing: 8

            Rectangle {
                objectName: "esim-list-browse"
                visible: list.count > 0
                width: parent.width
                height: 52
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: root.tokens.accent

                Text {
                    anchors.centerIn: parent
                    text: root.vm.texts.browseMore
                    textFormat: Text.PlainText
                    color: root.tokens.accent
                    font: OstrelText.mono(12, 0.12, 600)
                }

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.browseMarket()
                }
            }

            Item {
                objectName: "esim-list-empty"
                visible: list.count === 0
                width: parent.width
                height: Math.max(list.height - 24, empty.implicitHeight)

                Column {
                    id: empty

                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 16

                    Rectangle {
                        width: parent.width
                        height: emptyBox.implicitHeight + 40
                        radius: 14
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            id: emptyBox

                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 12

                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 50
                                height: 50
                                radius: 12
                                color: "transparent"
                                border.width: 1
                                border.color: root.tokens.accent

                                OstrelIcon {
                                    anchors.centerIn: parent
                                    name: OstrelIconName.Sim
                                    size: 24
                                    color: root.tokens.accent
                                }
                            }

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: root.vm.texts.emptyTitle
                                textFormat: Text.PlainText
                                color: root.tokens.ink
                                font: OstrelText.sans(18, -0.01, 700)
                            }

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: root.vm.texts.emptyBody
                                textFormat: Text.PlainText
                                color: root.tokens.ink72
                                font: OstrelText.sans(13)
                            }
                        }
                    }

                    Rectangle {
                        objectName: "esim-list-browse-cta"
                        width: parent.width
                        height: 52
                        radius: 10
                        color: root.tokens.accent

                        Text {
                            anchors.centerIn: parent
                            text: root.vm.texts.browseCta
                            textFormat: Text.PlainText
                            color: "#FFFFFF"
                            font: OstrelText.mono(12, 0.12, 600)
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.browseMarket()
                        }
                    }
                }
            }
        }
    }

    OstrelPullRefresh {
        anchors.fill: list
        visible: list.visible
        flickable: list
        refreshing: root.vm.mineRefreshing
        onRefreshRequested: root.vm.refreshMine()
    }
}
