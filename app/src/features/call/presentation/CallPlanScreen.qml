import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call
import "qrc:/ostrel/offline"

// "/call/plan": numbers and balance. Its rules live in CallPlanModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.planModel(root)

    objectName: "callPlanScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    CallLiveRefresh {
        anchors.fill: parent
        keys: ["status", "wallet"]

        OstrelNavBar {
            id: nav

            width: parent.width
            showBack: true
            onBack: root.vm.back()
        }

        OstrelRefreshList {
            anchors.top: nav.bottom
            anchors.bottom: payBar.visible ? payBar.top : parent.bottom
            width: parent.width
            contentHeight: Math.max(column.implicitHeight + 32, height + 1)
            refreshing: root.vm.refreshing
            onRefreshRequested: root.vm.refresh()

            Column {
                id: column

                x: 16
                width: parent.width - 32
                spacing: 12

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

                Rectangle {
                    objectName: "call-balance-block"
                    width: parent.width
                    height: card.implicitHeight + 28
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: card

                        objectName: "call-balance-history"
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 4

                        OstrelLabel {
                            mono: true
                            size: 9
                            letter: 0.18
                            color: root.tokens.ink50
                            text: root.vm.texts.sharedBalance
                        }

                        OstrelLabel {
                            objectName: "call-plan-balance"
                            mono: true
                            size: 30
                            weight: 600
                            text: root.vm.balance.balance
                        }

                        OstrelLabel {
                            width: parent.width
                            wrapMode: Text.Wrap
                            size: 12.5
                            color: root.tokens.ink72
                            text: root.vm.texts.usedByDetail
                        }

                        OstrelLabel {
                            visible: text.length > 0
                            width: parent.width
                            wrapMode: Text.Wrap
                            size: 11
                            color: root.tokens.ink50
                            text: root.vm.balance.reserve
                        }

                        OstrelLabel {
                            visible: text.length > 0
                            width: parent.width
                            wrapMode: Text.Wrap
                            size: 12
                            weight: 600
                            color: root.tokens.accent
                            text: root.vm.balance.debt
                        }
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.openHistory()
                    }
                }

                Column {
                    visible: root.vm.cardPayments
                    width: parent.width
                    spacing: 10

                    CallLabel { text: root.vm.texts.topUp }

                    Row {
                        width: parent.width
                        spacing: 8

                        Repeater {
                            model: root.vm.topup.options

                            delegate: Rectangle {
                                id: tile

                                required property var modelData

                                objectName: "call-topup-" + modelData.key
                                width: (parent.width - 8 * (root.vm.topup.options.length - 1)) / root.vm.topup.options.length
                                height: 62
                                opacity: root.vm.topup.canPay ? 1 : 0.45
                                color: modelData.selected && root.vm.topup.canPay ? Qt.rgba(1, 0.259, 0, 0.08) : root.tokens.surface
                                border.width: 1
                                border.color: modelData.selected && root.vm.topup.canPay ? root.tokens.accent : root.tokens.hairline

                                Column {
                                    anchors.centerIn: parent
                                    spacing: 3

                                    OstrelLabel {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        mono: true
                                        size: 16
                                        weight: 600
                                        text: tile.modelData.amount
                                    }

                                    OstrelLabel {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        mono: true
                                        size: 9
                                        color: root.tokens.ok
                                        text: tile.modelData.bonus.length > 0 ? tile.modelData.bonus : " "
                                    }
                                }

                                OstrelPressable {
                                    anchors.fill: parent
                                    pressable: root.vm.topup.canPay
                                    onActivated: root.vm.pickTopup(tile.modelData.key)
                                }
                            }
                        }
                    }

                    Item {
                        objectName: "call-auto-row"
                        width: parent.width
                        height: 48

                        Column {
                            anchors.verticalCenter: parent.verticalCenter

                            OstrelLabel { size: 14; weight: 500; text: root.vm.texts.autoRow }
                            OstrelLabel {
                                size: 12
                                color: root.tokens.ink50
                                text: root.vm.topup.autoOn ? root.vm.texts.autoOn : root.vm.texts.autoOff
                            }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.openAutoTopup()
                        }

                        OstrelToggle {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            value: root.vm.topup.autoOn
                            semanticLabel: root.vm.texts.autoRow
                            action: root.vm.topup.autoEnabled ? (on => root.vm.openAutoTopup()) : null
                        }
                    }
                }

                CallLabel { text: root.vm.texts.yourNumbers }

                Rectangle {
                    width: parent.width
                    height: rows.implicitHeight + 2
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: rows

                        x: 1
                        y: 1
                        width: parent.width - 2

                        Repeater {
                            model: root.vm.numbers

                            delegate: Item {
                                id: row

                                required property var modelData

                                objectName: "call-plan-number-" + modelData.id
                                width: rows.width
                                height: lines.implicitHeight + 24

                                EsimFlag {
                                    x: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 25
                                    height: 18
                                    radius: 2
                                    countries: [row.modelData.country]
                                }

                                Column {
                                    id: lines

                                    x: 48
                                    y: 12
                                    width: parent.width - 48 - 36

                                    OstrelLabel {
                                        mono: true
                                        size: 14
                                        weight: 600
                                        text: row.modelData.number
                                    }

                                    OstrelLabel {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        size: 12
                                        color: row.modelData.secondAccent ? root.tokens.accent : root.tokens.ink50
                                        text: row.modelData.second
                                    }

                                    OstrelLabel {
                                        objectName: "call-rent-" + row.modelData.id
                                        visible: text.length > 0
                                        width: parent.width
                                        topPadding: 2
                                        wrapMode: Text.Wrap
                                        size: 11
                                        color: row.modelData.rentGrace ? root.tokens.accent : root.tokens.ink50
                                        text: row.modelData.rent
                                    }
                                }

                                OstrelIcon {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: OstrelIconName.ChevRight
                                    size: 14
                                    color: root.tokens.ink50
                                }

                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: root.tokens.hairline
                                }

                                OstrelPressable {
                                    anchors.fill: parent
                                    pressable: root.vm.numbersTappable
                                    onActivated: root.vm.releaseOrKeep(row.modelData.id)
                                }
                            }
                        }

                        Item {
                            objectName: "call-plan-get-number"
                            visible: root.vm.cardPayments
                            width: rows.width
                            height: visible ? 48 : 0

                            Row {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8

                                OstrelIcon { name: OstrelIconName.Plus; size: 14; color: root.tokens.accent }
                                OstrelLabel { size: 14; color: root.tokens.accent; text: root.vm.texts.getNumber }
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.getNumber()
                            }
                        }
                    }
                }

                CallLabel { text: root.vm.texts.section }

                Rectangle {
                    objectName: "call-plan-block"
                    width: parent.width
                    height: planLines.implicitHeight + 28
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: planLines

                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 4

                        OstrelLabel { size: 15; weight: 600; text: root.vm.plan.name }
                        OstrelLabel {
                            visible: text.length > 0
                            mono: true
                            size: 20
                            weight: 600
                            text: root.vm.plan.price
                        }
                        OstrelLabel {
                            visible: text.length > 0
                            size: 12
                            color: root.tokens.ink50
                            text: root.vm.plan.renews
                        }
                    }
                }
            }
        }

        OstrelToastAvoid {
            id: payBar

            visible: root.vm.cardPayments
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight

            Rectangle {
                implicitHeight: payColumn.implicitHeight + 24
                color: root.tokens.bg

                Rectangle { width: parent.width; height: 1; color: root.tokens.hairline }

                Column {
                    id: payColumn

                    x: 16
                    y: 12
                    width: parent.width - 32
                    spacing: 6

                    OstrelBtn {
                        objectName: "call-topup-pay"
                        label: root.vm.topup.payLabel
                        action: root.vm.topup.payEnabled ? (() => root.vm.pay()) : null
                    }

                    CallNotYet {
                        visible: root.vm.topup.notYet
                        label: root.vm.texts.notYet
                    }

                    OstrelLabel {
                        objectName: "call-topup-status"
                        visible: root.vm.topup.status.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        size: 12
                        color: root.vm.topup.status === "failed" ? root.tokens.accent : root.tokens.ok
                        text: root.vm.topup.status === "failed" ? root.vm.texts.failed : root.vm.texts.paid
                    }

                    OstrelLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        size: 10.5
                        color: root.tokens.ink50
                        text: root.vm.texts.footnote
                    }
                }
            }
        }
    }
}
