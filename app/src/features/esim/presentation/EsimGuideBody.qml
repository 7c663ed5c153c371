import QtQuick
import Ostrel.Ui
import Ostrel.Esim

// The install guide's body over an EsimGuideModel (`model`): the status box, the install
// button when not installed, the two sections of steps (one expanded) and the tip.
Rectangle {
    id: root

    required property var model

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-guide"
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 40
    color: tokens.bg

    Column {
        id: column

        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        Rectangle {
            objectName: "esim-guide-status"
            width: parent.width
            height: status.implicitHeight + 28
            radius: 12
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline

            Column {
                id: status
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 6
                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 16
                    weight: 700
                    text: (root.model.installedOrActive ? "✓ " : "") + root.model.headerTitle
                }
                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 13
                    color: root.tokens.ink72
                    text: root.model.headerBody
                }
            }
        }

        OstrelBtn {
            visible: root.model.showsInstallButton
            size: OstrelBtnSize.Md
            label: root.model.texts.installNow
            action: () => root.model.installNow()
        }

        Repeater {
            model: root.model.sections

            Column {
                required property var modelData
                width: column.width
                spacing: 6

                OstrelLabel { size: 11; weight: 700; color: root.tokens.ink72; text: parent.modelData.title }

                Repeater {
                    model: parent.modelData.steps

                    Rectangle {
                        required property var modelData
                        objectName: modelData.key
                        width: column.width
                        height: step.implicitHeight + 24
                        radius: 10
                        color: root.tokens.surface
                        Accessible.name: modelData.semantics

                        // Under the step's own buttons, and before them in the Tab order.
                        OstrelPressable {
                            anchors.fill: parent
                            z: -1
                            onActivated: root.model.toggle(parent.modelData.number)
                        }

                        Column {
                            id: step
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8

                            Row {
                                spacing: 10
                                OstrelLabel { size: 12; weight: 700; color: root.tokens.accent; text: step.parent.modelData.numberText }
                                OstrelLabel { size: 14; weight: 600; text: step.parent.modelData.title }
                            }

                            OstrelLabel {
                                visible: step.parent.modelData.expanded
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 13
                                color: root.tokens.ink72
                                text: step.parent.modelData.body
                            }

                            Row {
                                visible: step.parent.modelData.expanded && step.parent.modelData.apn !== ""
                                spacing: 10
                                OstrelLabel { size: 13; font.family: "JetBrains Mono"; text: step.parent.modelData.apn }
                                OstrelBtn {
                                    fullWidth: false
                                    variant: OstrelBtnVariant.Ghost
                                    size: OstrelBtnSize.Sm
                                    label: root.model.texts.copyApn
                                    Accessible.name: root.model.texts.copyApnSemantics
                                    action: () => root.model.copyApn()
                                }
                            }
                        }
                    }
                }
            }
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 12
            color: root.tokens.ink72
            text: root.model.texts.tip
        }
    }
}
