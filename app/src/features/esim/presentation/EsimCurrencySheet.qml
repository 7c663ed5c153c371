import QtQuick
import Ostrel.Ui

// The plans page's currency sheet: the currencies, only USD for now; a tap on it closes.
EsimSheet {
    id: root

    required property var vm

    objectName: "esim-currency-sheet"
    title: root.vm.texts.currencyTitle
    message: root.vm.texts.currencyNote

    Column {
        width: parent.width

        Repeater {
            model: root.vm.currencies

            Item {
                required property var modelData

                objectName: modelData.key
                width: parent.width
                height: 44

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.code
                    textFormat: Text.PlainText
                    color: modelData.available ? root.tokens.ink : root.tokens.ink50
                    font: OstrelText.mono(13, 0.08, 600)
                }

                Text {
                    visible: !modelData.available
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.vm.texts.currencyUnavailable
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.sans(12)
                }

                OstrelIcon {
                    visible: modelData.available
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Check
                    size: 16
                    color: root.tokens.accent
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.tokens.hairline
                }

                OstrelPressable {
                    anchors.fill: parent
                    pressable: modelData.available
                    onActivated: root.close()
                }
            }
        }
    }
}
