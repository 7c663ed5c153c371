import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/vpn-rules": the smart-route rules editor with its check. Its rules live in
// SmartRouteRulesModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.smartRouteRulesModel(root)

    objectName: "smartRouteRulesScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Column {
        id: top

        width: parent.width
        spacing: 0

        Item {
            width: parent.width
            height: 52

            Item {
                objectName: "rules.back"
                x: 10
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.ChevLeft
                    size: 20
                    color: root.tokens.accent
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.tr.t("common.back")
                    onActivated: root.vm.back()
                }
            }

            OstrelLabel {
                x: 50
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                weight: 700
                text: root.vm.texts.title
            }
        }

        OstrelLabel {
            x: 20
            width: parent.width - 40
            size: 13
            lineHeight: 1.35
            wrapMode: Text.Wrap
            color: root.tokens.ink72
            text: root.vm.texts.description + " " + root.vm.texts.note
        }

        Item { width: 1; height: 12 }

        // The check's card.
        Rectangle {
            objectName: "rules.card"
            x: 20
            width: parent.width - 40
            height: cardColumn.implicitHeight + 24
            color: root.tokens.surface
            border.width: 1
            border.color: root.vm.valid ? root.tokens.hairline : root.tokens.danger

            Column {
                id: cardColumn

                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4

                Row {
                    spacing: 8

                    OstrelIcon {
                        name: root.vm.valid ? OstrelIconName.Check : OstrelIconName.X
                        size: 16
                        color: root.vm.valid ? root.tokens.ok : root.tokens.danger
                    }

                    OstrelLabel {
                        objectName: "rules.verdict"
                        size: 13
                        weight: 700
                        text: root.vm.valid ? root.vm.texts.passed : root.vm.texts.failed
                    }
                }

                OstrelLabel {
                    visible: root.vm.valid
                    width: parent.width
                    mono: true
                    size: 10
                    color: root.tokens.ink72
                    text: root.vm.summary
                }

                Repeater {
                    model: root.vm.errorLines

                    OstrelLabel {
                        required property string modelData

                        width: cardColumn.width
                        mono: true
                        size: 10
                        wrapMode: Text.Wrap
                        color: modelData.startsWith("+ ") ? root.tokens.ink50 : root.tokens.ink72
                        text: modelData
                    }
                }
            }
        }

        Item { width: 1; height: 12 }
    }

    Rectangle {
        id: editorFrame

        anchors.top: top.bottom
        anchors.bottom: buttons.top
        anchors.bottomMargin: 12
        x: 20
        width: parent.width - 40
        color: root.tokens.surface
        border.width: 1
        border.color: editor.activeFocus ? (root.vm.valid ? root.tokens.accent : root.tokens.danger) : root.tokens.hairline

        Flickable {
            id: editorScroll

            anchors.fill: parent
            anchors.margins: 10
            contentWidth: width
            contentHeight: editor.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: editor

                objectName: "rules.editor"
                width: editorScroll.width
                activeFocusOnTab: true
                text: root.vm.text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                selectByMouse: true
                color: root.tokens.ink
                font: OstrelText.mono(12, 0)
                onTextChanged: if (root.vm.text !== text) root.vm.text = text
                // Tab and Shift+Tab leave the editor as they leave any field; the rules take no tab.
                Keys.onPressed: (event) => {
                    if (OstrelControls.leaveByTab(editor, event.key, event.modifiers))
                        event.accepted = true
                }

                Text {
                    visible: editor.text.length === 0
                    text: "DOMAIN-SUFFIX,example.com,DIRECT\nFINAL,PROXY"
                    textFormat: Text.PlainText
                    color: root.tokens.ink30
                    font: OstrelText.mono(12, 0)
                }
            }
        }
    }

    OstrelToastAvoid {
        id: buttons

        anchors.bottom: indicator.top
        anchors.bottomMargin: 8
        x: 20
        width: parent.width - 40

        Row {
            spacing: 10

            OstrelBtn {
                objectName: "rules.reset"
                width: (buttons.width - 10) / 2
                label: root.vm.texts.reset
                variant: OstrelBtnVariant.Outline
                size: OstrelBtnSize.Lg
                disabled: root.vm.saving
                action: function() { root.vm.reset(root) }
            }

            OstrelBtn {
                objectName: "rules.save"
                width: (buttons.width - 10) / 2
                label: root.vm.texts.save
                variant: OstrelBtnVariant.Primary
                size: OstrelBtnSize.Lg
                disabled: root.vm.saving || !root.vm.valid
                action: function() { root.vm.save(root) }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
