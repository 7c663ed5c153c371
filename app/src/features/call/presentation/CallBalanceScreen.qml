import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call
import "qrc:/ostrel/offline"

// "/call/balance": the wallet's history. Its rules live in CallBalanceModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.balanceModel(root)

    objectName: "callBalanceScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    OstrelRefreshList {
        anchors.top: nav.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: Math.max(column.implicitHeight + 32, height + 1)
        refreshing: root.vm.refreshing
        onRefreshRequested: root.vm.refresh()

        Column {
            id: column

            x: 16
            width: parent.width - 32
            spacing: 8

            OstrelLabel {
                size: 26
                weight: 700
                text: root.vm.texts.title
            }

            OfflineSnapshotBanner {
                banner: root.vm.banner
                inkColor: root.tokens.ink
                bottomMargin: 0
            }

            CallEmptyState {
                visible: root.vm.loaded && root.vm.rows.length === 0
                text: root.vm.texts.empty
            }

            Repeater {
                model: root.vm.rows

                delegate: Item {
                    id: entry

                    required property var modelData

                    objectName: "call-balance-row-" + modelData.id
                    width: column.width
                    height: 56

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - amount.width - 12

                        OstrelLabel { size: 14; weight: 500; text: entry.modelData.label }
                        OstrelLabel {
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: entry.modelData.when
                        }
                    }

                    OstrelLabel {
                        id: amount

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 14
                        weight: 600
                        text: entry.modelData.amount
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
    }
}
