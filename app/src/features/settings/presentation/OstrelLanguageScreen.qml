import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/language": the device's language or one of the 28. Its rules live in
// LanguageScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.languageModel(root)

    objectName: "languageScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 20
            width: parent.width - 40
            spacing: 0

            OstrelLabel {
                width: parent.width
                size: 28
                weight: 700
                letter: -0.03
                text: root.vm.texts.title
            }

            Item { width: 1; height: 14 }

            OstrelCard {
                LanguageRow {
                    objectName: "language.system"
                    title: root.vm.texts.system
                    subtitle: root.vm.systemSubtitle
                    subtitleFamily: root.vm.systemSubtitleFamily
                    marked: root.vm.systemMarked
                    last: true
                    onChosen: root.vm.chooseSystem()
                }
            }

            Item {
                width: parent.width
                height: caption.implicitHeight + 26

                Text {
                    id: caption

                    y: 18
                    text: root.vm.texts.selection
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(9, 0.18)
                }
            }

            OstrelCard {
                Repeater {
                    model: root.vm.rows

                    LanguageRow {
                        required property var modelData
                        required property int index

                        objectName: "language." + modelData.value
                        title: modelData.title
                        family: modelData.family
                        subtitle: modelData.subtitle
                        value: modelData.value
                        marked: modelData.marked
                        last: index === root.vm.rows.length - 1
                        onChosen: root.vm.choose(modelData.locale)
                    }
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    component LanguageRow: Item {
        id: row

        property string title
        property string family
        property string subtitle
        property string subtitleFamily
        property string value
        property bool marked: false
        property bool last: false

        signal chosen()

        width: parent ? parent.width : 0
        height: Math.max(52, texts.implicitHeight + 22)
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        Accessible.onPressAction: row.chosen()

        OstrelPressable {
            anchors.fill: parent
            onActivated: row.chosen()
        }

        Column {
            id: texts

            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: valueText.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: root.tokens.ink
                font: row.family.length > 0 ? Qt.font({ family: row.family, pixelSize: 14 }) : OstrelText.sans(14, -0.01, 500)
            }

            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.tokens.ink50
                font: row.subtitleFamily.length > 0 ? Qt.font({ family: row.subtitleFamily, pixelSize: 12 }) : OstrelText.sans(12, 0)
            }
        }

        Text {
            id: valueText

            anchors.right: mark.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.value
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.mono(11, 0)
        }

        Item {
            id: mark

            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18

            OstrelIcon {
                visible: row.marked
                anchors.centerIn: parent
                name: OstrelIconName.ChevRight
                size: 18
                color: root.tokens.ink
            }
        }

        Rectangle {
            visible: !row.last
            anchors.bottom: parent.bottom
            x: 14
            width: parent.width - 14
            height: 1
            color: root.tokens.hairline
        }
    }
}
