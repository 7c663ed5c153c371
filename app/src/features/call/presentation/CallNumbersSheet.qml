import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/numbers": the user's numbers in the phone line's sheet. Its rules live in CallNumbersModel.
CallBottomSheetPage {
    id: root

    property var page
    property var app
    property var vm: CallScreens.numbersModel(root)

    objectName: "callNumbersSheet"
    surface: true
    contentHeight: column.implicitHeight + 24
    onDismissed: root.vm.close()

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Column {
        id: column

        x: 16
        width: parent.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: title.implicitHeight

            OstrelLabel {
                id: title

                size: 20
                weight: 700
                text: root.vm.texts.title
            }

            OstrelLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 9.5
                letter: 0.18
                color: root.tokens.ink50
                text: root.vm.activeCount
            }
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 13
            color: root.tokens.ink72
            text: root.vm.texts.choose
        }

        Rectangle {
            objectName: "call-sheet-balance"
            width: parent.width
            height: block.implicitHeight + 24
            color: root.tokens.bg
            border.width: 1
            border.color: root.tokens.hairline

            Column {
                id: block

                x: 12
                y: 12
                width: parent.width - 24 - amount.width - 8
                spacing: 2

                OstrelLabel {
                    mono: true
                    size: 9
                    letter: 0.18
                    color: root.tokens.ink50
                    text: root.vm.texts.sharedBalance
                }

                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 12.5
                    text: root.vm.texts.usedBy
                }

                OstrelLabel {
                    objectName: "call-reserve-line"
                    visible: text.length > 0
                    width: parent.width
                    topPadding: 4
                    wrapMode: Text.Wrap
                    size: 11
                    color: root.tokens.ink50
                    text: root.vm.balance.reserve
                }

                OstrelLabel {
                    objectName: "call-debt-line"
                    visible: text.length > 0
                    width: parent.width
                    topPadding: 4
                    wrapMode: Text.Wrap
                    size: 12
                    weight: 600
                    color: root.tokens.accent
                    text: root.vm.balance.debt
                }

                CallNotYet {
                    visible: root.vm.balance.notYet
                    horizontalAlignment: Text.AlignLeft
                    label: root.vm.texts.notYet
                }
            }

            OstrelLabel {
                id: amount

                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 18
                weight: 600
                text: root.vm.balance.balance
            }
        }

        CallEmptyState {
            visible: root.vm.loaded && root.vm.numbers.length === 0
            text: root.vm.texts.empty
        }

        Repeater {
            model: root.vm.numbers

            delegate: OstrelPressable {
                id: row

                required property var modelData

                objectName: "call-number-" + modelData.id
                width: column.width
                height: lines.implicitHeight + 24
                onActivated: root.vm.pick(row.modelData.id)

                Rectangle {
                    anchors.fill: parent
                    color: row.modelData.selected ? Qt.rgba(1, 0.259, 0, 0.06) : "transparent"
                    border.width: 1
                    border.color: row.modelData.selected ? root.tokens.accent : root.tokens.hairline
                }

                EsimFlag {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 17
                    radius: 2
                    countries: [row.modelData.country]
                }

                Column {
                    id: lines

                    x: 46
                    y: 12
                    width: parent.width - 46 - 40

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 14
                        weight: 500
                        text: row.modelData.number
                    }

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        size: 12
                        color: root.tokens.ink50
                        text: row.modelData.label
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

                Rectangle {
                    objectName: row.modelData.selected ? "call-number-selected" : ""
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    radius: 9
                    color: "transparent"
                    border.width: 1.5
                    border.color: row.modelData.selected ? root.tokens.accent : root.tokens.ink50

                    Rectangle {
                        visible: row.modelData.selected
                        anchors.centerIn: parent
                        width: 9
                        height: 9
                        radius: 4.5
                        color: root.tokens.accent
                    }
                }
            }
        }

        Row {
            visible: root.vm.cardPayments
            width: parent.width
            spacing: 8

            OstrelBtn {
                objectName: "call-top-up-balance"
                fullWidth: false
                width: (parent.width - 8) / 2
                size: OstrelBtnSize.Md
                label: root.vm.texts.topUp
                action: () => root.vm.topUp()
            }

            OstrelBtn {
                objectName: "call-get-number"
                fullWidth: false
                width: (parent.width - 8) / 2
                size: OstrelBtnSize.Md
                variant: OstrelBtnVariant.Secondary
                trailingIcon: OstrelIconName.Plus
                label: root.vm.texts.getNumber
                action: () => root.vm.getNumber()
            }
        }
    }
}
