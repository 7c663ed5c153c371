import QtQuick
import Ostrel.Ui

// The programme's rules: a bordered box with its header and two checked rules.
Rectangle {
    id: root

    property var texts: ({})

    objectName: "aff-rules"
    width: parent ? parent.width : 320
    height: column.implicitHeight + 32
    color: "transparent"
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    Column {
        id: column

        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        AffLabel {
            text: root.texts.rulesHeader || ""
        }

        Repeater {
            model: [
                { title: root.texts.rule1Title || "", body: root.texts.rule1Body || "" },
                { title: root.texts.rule2Title || "", body: root.texts.rule2Body || "" },
            ]

            delegate: Row {
                required property var modelData

                width: column.width
                spacing: 10

                OstrelIcon {
                    name: OstrelIconName.Check
                    size: 16
                    color: OstrelTheme.tokens.accent
                }

                Text {
                    width: parent.width - 26
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: OstrelTheme.tokens.ink72
                    font: OstrelText.sans(13, -0.01)
                    text: modelData.title + " " + modelData.body
                }
            }
        }
    }
}
