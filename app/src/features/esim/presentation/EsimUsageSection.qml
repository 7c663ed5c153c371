import QtQuick
import Ostrel.Ui
import Ostrel.Esim

// The usage history of an owned eSIM: the trend box from two snapshots on, the snapshots by
// date under their day labels, or the empty and no-history boxes. Built by the model.
Column {
    id: root

    required property var section

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property var texts: section.texts || ({})

    objectName: "esim-usage-section"
    spacing: 12

    component Box: Rectangle {
        default property alias content: inner.data

        width: root.width
        height: inner.implicitHeight + 28
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline

        Column {
            id: inner

            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        color: root.tokens.ink50
        font: OstrelText.mono(10, 0.14)
    }

    Box {
        objectName: "esim-usage-empty"
        visible: root.section.empty === true

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.texts.empty || ""
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.sans(13)
        }
    }

    Box {
        objectName: "esim-usage-trend"
        visible: root.section.trendShown === true

        Caption { text: root.texts.trend || "" }

        EsimSparkline {
            width: parent.width
            height: 64
            values: root.section.series || []
            lineColor: root.tokens.accent
            fillColor: Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 40 / 255)
            baselineColor: root.tokens.hairline
            Accessible.role: Accessible.Chart
            Accessible.name: root.section.trendLabel || ""
            Accessible.description: root.section.trendValue || ""
        }
    }

    Box {
        objectName: "esim-usage-history"
        visible: (root.section.groups || []).length > 0

        Caption { text: root.texts.history || "" }

        Repeater {
            model: root.section.groups || []

            delegate: Column {
                id: group

                required property var modelData

                width: parent.width
                bottomPadding: 12
                spacing: 6

                Caption {
                    objectName: "esim-usage-group"
                    text: group.modelData.label
                }

                Repeater {
                    model: group.modelData.rows

                    delegate: Item {
                        required property var modelData

                        width: group.width
                        height: 20

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData.time
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: OstrelText.mono(12)
                        }

                        Text {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData.amount
                            textFormat: Text.PlainText
                            color: root.tokens.ink
                            font: OstrelText.sans(13, -0.01, 600)
                        }
                    }
                }
            }
        }
    }

    Box {
        objectName: "esim-usage-no-history"
        visible: root.section.noHistory === true

        Text {
            text: root.texts.noHistory || ""
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.sans(13)
        }
    }
}
