import QtQuick
import Ostrel.Ui

// One owned eSIM in the mine tab: flag, name, tag, subtitle; then its usage, its install
// button or its status; then its phone number. `row` comes from the screen model.
Rectangle {
    id: root

    required property var row
    required property int index
    property string phoneLabel
    signal tapped()
    signal install()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "esim-owned-card-" + index
    height: column.implicitHeight + 28
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline
    radius: 12

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.tapped()
    }

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 10

            EsimFlag {
                fromEsim: true
                countries: root.row.countries
                esimCountry: root.row.country
                esimRegion: root.row.region
                width: 26
                height: 19
                radius: 3
                anchors.verticalCenter: parent.verticalCenter
            }

            Column {
                width: parent.width - 26 - 10 - 16 - 10
                spacing: 2

                Row {
                    width: parent.width
                    spacing: 6

                    Text {
                        width: Math.min(implicitWidth, parent.width - tag.width - 6)
                        text: root.row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: root.tokens.ink
                        font: OstrelText.sans(15, -0.01, 600)
                    }

                    Rectangle {
                        id: tag
                        width: tagText.implicitWidth + 8
                        height: tagText.implicitHeight + 4
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 3
                        color: "transparent"
                        border.width: 1
                        border.color: root.tokens.hairline

                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: root.row.tag
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: OstrelText.mono(8, 0.12)
                        }
                    }
                }

                Text {
                    visible: root.row.subtitle.length > 0
                    width: parent.width
                    text: root.row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: root.tokens.ink50
                    font: OstrelText.sans(12)
                }
            }

            OstrelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.ChevRight
                size: 16
                color: root.tokens.ink50
            }
        }

        Item {
            visible: root.row.status === "install"
            width: parent.width
            height: visible ? installButton.height : 0

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.statusText || ""
                textFormat: Text.PlainText
                color: root.tokens.accent
                font: OstrelText.mono(11, 0.1, 600)
            }

            OstrelBtn {
                id: installButton
                objectName: "esim-list-install"
                anchors.right: parent.right
                label: root.row.installLabel || ""
                size: OstrelBtnSize.Sm
                fullWidth: false
                action: function() { root.install() }
            }
        }

        Text {
            visible: root.row.status === "label"
            text: root.row.statusText || ""
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.mono(11, 0.1)
        }

        Column {
            visible: root.row.status === "usage"
            width: parent.width
            spacing: 6

            Item {
                width: parent.width
                height: usageText.implicitHeight

                Text {
                    id: usageText
                    text: root.row.usageText || ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink72
                    font: OstrelText.mono(10, 0.1)
                }

                Text {
                    anchors.right: parent.right
                    text: root.row.percentText || ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink72
                    font: OstrelText.mono(10, 0.1)
                }
            }

            Rectangle {
                objectName: "esim-owned-usage-bar"
                width: parent.width
                height: 3
                color: root.tokens.surface2
                Accessible.role: Accessible.ProgressBar
                Accessible.name: root.row.usageLabel || ""
                Accessible.description: root.row.usageValue || ""

                Rectangle {
                    width: parent.width * (root.row.fraction || 0)
                    height: parent.height
                    color: root.row.danger ? root.tokens.danger : root.tokens.accent
                }
            }
        }

        Column {
            visible: root.row.phone.length > 0
            width: parent.width
            spacing: 8

            Row {
                spacing: 3
                Repeater {
                    model: Math.max(0, Math.floor(column.width / 6))
                    Rectangle { width: 3; height: 1; color: root.tokens.hairline }
                }
            }

            Item {
                width: parent.width
                height: phone.implicitHeight

                Text {
                    text: root.phoneLabel
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(10, 0.14)
                }

                Text {
                    id: phone
                    anchors.right: parent.right
                    text: root.row.phone
                    textFormat: Text.PlainText
                    color: root.tokens.ink
                    font: OstrelText.mono(12, 0.04)
                }
            }
        }
    }
}
