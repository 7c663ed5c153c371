import QtQuick
import Ostrel.Ui

// A bottom sheet of (label, value) rows with an optional copy button on one row and "Close".
EsimSheet {
    id: root

    property var rows: []
    property string copyRow
    property string copyLabel
    property string closeLabel
    property var onCopy: null

    objectName: "esim-rows-sheet"

    Column {
        width: parent.width

        Repeater {
            model: root.rows

            Item {
                required property var modelData

                width: parent.width
                height: Math.max(40, value.implicitHeight + 16)

                Text {
                    width: 96
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(modelData.label).toUpperCase()
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(9, 0.14)
                }

                Text {
                    id: value
                    x: 104
                    width: parent.width - 104 - (copy.visible ? copy.width + 8 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: modelData.value
                    textFormat: Text.PlainText
                    color: root.tokens.ink
                    font: OstrelText.sans(13)
                }

                OstrelBtn {
                    id: copy
                    visible: root.copyRow.length > 0 && String(modelData.label).toUpperCase() === root.copyRow.toUpperCase() && root.onCopy !== null
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    fullWidth: false
                    size: OstrelBtnSize.Sm
                    variant: OstrelBtnVariant.Ghost
                    leadingIcon: OstrelIconName.Copy
                    label: root.copyLabel
                    action: function() { root.onCopy() }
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

    OstrelBtn {
        objectName: "esim-rows-sheet-close"
        width: parent.width
        size: OstrelBtnSize.Lg
        variant: OstrelBtnVariant.Secondary
        label: root.closeLabel
        action: function() { root.close() }
    }
}
