import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/withdraw": the amount and where it goes, the review with the server's fee, and
// the request with its status steps. Its rules live in AffiliateWithdrawModel.
AffPage {
    id: root

    property var page
    property var app

    readonly property int step: root.vm && root.vm.ready ? root.vm.step : -1

    objectName: "affiliateWithdrawScreen"
    showBanner: false
    title: root.vm === null ? "" : root.step === 1 ? root.vm.texts.reviewTitle
                                 : root.step === 2 ? root.vm.texts.doneTitle : root.vm.texts.title
    subtitle: root.vm === null ? "" : root.step === 1 ? root.vm.texts.reviewIntro
                                    : root.step === 2 ? root.vm.done.body : root.step === 0 ? root.vm.subtitle : ""
    hasBottom: root.step >= 0

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.withdrawModel(root)
    }

    bottomBar: [
        Repeater {
            model: root.step === 0 ? [root.vm.validation, root.vm.methodNotice, root.vm.error] : root.step === 1 ? [root.vm.error] : []

            delegate: OstrelLabel {
                required property var modelData
                required property int index
                objectName: root.step === 0 && index === 1 ? "wd-method-problem" : ""
                visible: modelData.length > 0
                width: parent ? parent.width : 0
                wrapMode: Text.Wrap
                size: 13
                color: OstrelTheme.tokens.danger
                text: modelData
            }
        },
        OstrelBtn {
            objectName: "wd-continue"
            visible: root.step === 0
            width: parent ? parent.width : 0
            label: root.vm ? root.vm.texts["continue"] : ""
            disabled: root.vm === null || !root.vm.continueEnabled
            action: () => root.vm.proceed()
        },
        OstrelBtn {
            objectName: "wd-confirm"
            visible: root.step === 1
            width: parent ? parent.width : 0
            label: root.vm && root.step === 1 ? root.vm.review.confirm : ""
            disabled: root.vm === null || root.vm.busy
            action: () => root.vm.confirm()
        },
        OstrelBtn {
            objectName: "wd-edit"
            visible: root.step === 1
            width: parent ? parent.width : 0
            size: OstrelBtnSize.Md
            variant: OstrelBtnVariant.Ghost
            label: root.vm ? root.vm.texts.edit : ""
            disabled: root.vm === null || root.vm.busy
            action: () => root.vm.edit()
        },
        OstrelBtn {
            objectName: "wd-back"
            visible: root.step === 2
            width: parent ? parent.width : 0
            label: root.vm ? root.vm.texts.backToAffiliate : ""
            action: () => root.vm.back()
        }
    ]

    leading: Rectangle {
        objectName: "wd-done-check"
        visible: root.step === 2
        width: 44
        height: visible ? 44 : 0
        color: "transparent"
        border.width: 1.5
        border.color: OstrelTheme.tokens.ok

        OstrelIcon {
            anchors.centerIn: parent
            name: OstrelIconName.Check
            size: 22
            color: OstrelTheme.tokens.ok
        }
    }

    // The account is not loaded yet.
    Item {
        visible: root.vm !== null && root.step < 0
        width: parent.width
        height: 240

        OstrelSpinner {
            anchors.centerIn: parent
        }
    }

    // The amount step.
    Column {
        visible: root.step === 0
        width: parent.width
        spacing: 14

        OstrelLabel {
            objectName: "wd-in-progress"
            visible: root.vm !== null && root.vm.inProgressText.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            size: 13
            color: OstrelTheme.tokens.accent
            text: root.vm ? root.vm.inProgressText : ""
        }

        AffLabel {
            text: root.vm ? root.vm.texts.amountHeader : ""
        }

        Rectangle {
            width: parent.width
            height: amountColumn.implicitHeight + 28
            color: OstrelTheme.tokens.surface
            border.width: 1
            border.color: root.vm && root.vm.validation.length > 0 ? OstrelTheme.tokens.danger : OstrelTheme.tokens.hairline

            Column {
                id: amountColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12

                Row {
                    width: parent.width
                    spacing: 6

                    OstrelLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 28
                        color: OstrelTheme.tokens.ink50
                        text: "$"
                    }

                    TextInput {
                        id: amountField
                        objectName: "wd-amount"
                        activeFocusOnTab: true
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 30
                        font: OstrelText.mono(28, 0, 500)
                        color: OstrelTheme.tokens.ink
                        enabled: root.vm !== null && !root.vm.quoting
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9.,]*/ }
                        onTextEdited: root.vm.amountText = text
                        Binding on text { value: root.vm ? root.vm.amountText : "" }

                        Text {
                            visible: amountField.text.length === 0
                            text: "0.00"
                            textFormat: Text.PlainText
                            font: amountField.font
                            color: OstrelTheme.tokens.ink30
                        }
                    }
                }

                Row {
                    spacing: 8

                    Repeater {
                        model: root.vm && root.step === 0 ? root.vm.chips : []

                        delegate: AffChip {
                            required property var modelData
                            objectName: modelData.key
                            label: modelData.label
                            selected: modelData.selected
                            action: modelData.enabled ? () => root.vm.takeChip(modelData.cents) : null
                        }
                    }
                }
            }
        }

        AffLabel {
            text: root.vm ? root.vm.texts.payTo : ""
        }

        AffCard {
            padding: 0
            spacing: 0

            Repeater {
                model: root.vm && root.step === 0 ? root.vm.payTo : []

                delegate: Item {
                    id: payRow

                    required property var modelData
                    required property int index

                    objectName: "wd-pay-" + modelData.type
                    width: parent.width
                    height: Math.max(payText.implicitHeight, 24) + 28

                    Rectangle {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        radius: 8
                        color: "transparent"
                        border.width: 1.5
                        border.color: payRow.modelData.marked ? OstrelTheme.tokens.accent : OstrelTheme.tokens.ink30

                        Rectangle {
                            visible: payRow.modelData.marked
                            anchors.centerIn: parent
                            width: 8
                            height: 8
                            radius: 4
                            color: OstrelTheme.tokens.accent
                        }
                    }

                    Column {
                        id: payText
                        x: 42
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 42 - editLink.width - 28
                        spacing: 3

                        OstrelLabel {
                            size: 14
                            weight: 600
                            text: payRow.modelData.title
                        }

                        OstrelLabel {
                            objectName: "wd-fee-" + payRow.modelData.type
                            width: parent.width
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            size: 11.5
                            color: OstrelTheme.tokens.ink50
                            text: payRow.modelData.detail
                        }
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        pressable: !root.vm.quoting
                        onActivated: root.vm.pick(payRow.modelData.type)
                    }

                    AffLink {
                        id: editLink
                        objectName: "wd-edit-" + payRow.modelData.type
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        label: payRow.modelData.link
                        action: root.vm.quoting ? null : () => root.vm.editMethod(payRow.modelData.type)
                    }

                    Rectangle {
                        visible: payRow.index === 0
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: OstrelTheme.tokens.hairline
                    }
                }
            }
        }

        AffKV {
            objectName: "wd-receive"
            visible: root.vm !== null && root.vm.showReceive
            key: root.vm ? root.vm.texts.youReceive : ""
            value: root.vm ? root.vm.receive : ""
            valueColor: OstrelTheme.tokens.ok
        }
    }

    // The review step.
    Column {
        visible: root.step === 1
        width: parent.width
        spacing: 14

        AffCard {
            objectName: "wd-summary"

            AffLabel {
                text: root.vm ? root.vm.texts.payTo : ""
            }

            OstrelLabel {
                size: 16
                weight: 600
                text: root.vm && root.step === 1 ? root.vm.review.payToName : ""
            }

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                mono: root.vm !== null && root.step === 1 && root.vm.review.payToMono
                size: 12.5
                color: OstrelTheme.tokens.ink72
                text: root.vm && root.step === 1 ? root.vm.review.payToLabel : ""
            }

            Repeater {
                model: root.vm && root.step === 1 ? root.vm.review.lines : []

                delegate: Column {
                    required property var modelData
                    width: parent.width
                    spacing: 8

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: OstrelTheme.tokens.hairline
                    }

                    AffKV {
                        key: modelData.key
                        value: modelData.value
                        strong: modelData.strong
                        mono: modelData.mono
                    }
                }
            }
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 11.5
            color: OstrelTheme.tokens.ink50
            text: root.vm && root.step === 1 ? root.vm.review.matureNote : ""
        }
    }

    // The done step.
    Column {
        visible: root.step === 2
        width: parent.width
        spacing: 14

        Column {
            visible: root.vm !== null && root.step === 2 && root.vm.done.hasSteps === true
            width: parent.width
            spacing: 10

            AffLabel {
                text: root.vm && root.step === 2 && root.vm.done.hasSteps ? root.vm.done.header : ""
            }

            OstrelLabel {
                visible: root.vm !== null && root.step === 2 && root.vm.done.feeLine !== undefined
                width: parent.width
                size: 12
                color: OstrelTheme.tokens.ink72
                text: root.vm && root.step === 2 && root.vm.done.feeLine !== undefined ? root.vm.done.feeLine : ""
            }

            AffCard {
                spacing: 0

                Repeater {
                    model: root.vm && root.step === 2 && root.vm.done.hasSteps ? root.vm.done.steps : []

                    delegate: Item {
                        id: stepRow

                        required property var modelData
                        required property int index

                        readonly property color stepColour: modelData.danger ? OstrelTheme.tokens.danger : OstrelTheme.tokens.ok

                        width: parent.width
                        height: stepText.implicitHeight + 20

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            radius: 5
                            color: stepRow.modelData.done ? stepRow.stepColour : "transparent"
                            border.width: 1.5
                            border.color: stepRow.modelData.done ? stepRow.stepColour : OstrelTheme.tokens.ink30
                        }

                        Column {
                            id: stepText
                            x: 24
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2

                            OstrelLabel {
                                size: 13
                                weight: 600
                                color: stepRow.modelData.done ? OstrelTheme.tokens.ink : OstrelTheme.tokens.ink72
                                text: stepRow.modelData.label
                            }

                            OstrelLabel {
                                mono: true
                                size: 10
                                color: OstrelTheme.tokens.ink50
                                text: stepRow.modelData.time
                            }
                        }

                        Rectangle {
                            visible: stepRow.index < root.vm.done.steps.length - 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: OstrelTheme.tokens.hairline
                        }
                    }
                }
            }

            OstrelLabel {
                visible: root.vm !== null && root.step === 2 && root.vm.done.rejected !== undefined
                width: parent.width
                wrapMode: Text.Wrap
                size: 12.5
                color: OstrelTheme.tokens.danger
                text: root.vm && root.step === 2 && root.vm.done.rejected !== undefined ? root.vm.done.rejected : ""
            }
        }
    }
}
