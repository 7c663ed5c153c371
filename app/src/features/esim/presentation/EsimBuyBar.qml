import QtQuick
import Ostrel.Ui

// The quantity stepper and the buy button over an EsimBuyBarModel; no room while in-app card
// payments are off.
Rectangle {
    id: root

    required property var bar

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color glyph: bar.ready ? "#FFFFFF" : tokens.ink

    visible: bar.shown
    height: visible ? 74 : 0
    color: tokens.bg

    Rectangle {
        width: parent.width
        height: 1
        color: tokens.hairline
    }

    Row {
        x: 20
        y: 12
        width: parent.width - 40
        spacing: 10

        Rectangle {
            id: stepper

            width: 120
            height: 50
            radius: 10
            color: root.bar.ready ? root.tokens.accent : root.tokens.line
            Accessible.name: root.bar.quantityLabel

            Row {
                anchors.centerIn: parent

                Repeater {
                    model: [{ key: "esim-qty-minus", glyph: "−", on: root.bar.canDecrease, label: root.bar.decreaseLabel, step: -1 },
                            { key: "esim-qty-value", glyph: String(root.bar.quantity), on: true, label: "", step: 0 },
                            { key: "esim-qty-plus", glyph: "+", on: root.bar.canIncrease, label: root.bar.increaseLabel, step: 1 }]

                    Item {
                        required property var modelData

                        objectName: modelData.key
                        width: 40
                        height: 50
                        enabled: modelData.on
                        Accessible.role: modelData.step !== 0 ? Accessible.Button : Accessible.StaticText
                        Accessible.name: modelData.label

                        Text {
                            anchors.centerIn: parent
                            text: modelData.glyph
                            textFormat: Text.PlainText
                            color: root.glyph
                            opacity: parent.enabled ? 1 : 0.35
                            font: OstrelText.mono(16, 0, 600)
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            pressable: modelData.step !== 0
                            onActivated: modelData.step < 0 ? root.bar.decrease() : root.bar.increase()
                        }
                    }
                }
            }
        }

        OstrelBtn {
            objectName: "esim-buy-button"
            fullWidth: false
            width: parent.width - stepper.width - 10
            label: root.bar.buyLabel
            disabled: !root.bar.buyEnabled
            action: function() { root.bar.buy() }
        }
    }
}
