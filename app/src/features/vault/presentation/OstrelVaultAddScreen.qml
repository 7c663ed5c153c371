import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vault

// "/vault/add": a new entry with a generated password. Its rules live in VaultAddModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: VaultScreens.addModel(root)

    objectName: "vaultAddScreen"

    // The stack hands the keyboard to a page after building it, past the field's own focus:
    // Website takes it once the page is in place, so keys typed at once go there.
    Component.onCompleted: Qt.callLater(root.focusWebsite)
    function focusWebsite() {
        if (website.field)
            website.field.forceActiveFocus()
    }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: OstrelToastKind.Error })
        }
        function onPasswordReplaced() {
            if (password.field)
                password.field.deselect()
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
        trailing: Component {
            Text {
                objectName: "vault-add-save"
                text: root.vm.texts.save
                textFormat: Text.PlainText
                color: root.vm.saving ? root.tokens.ink30 : root.tokens.accent
                font: OstrelText.sans(15, 0, 600)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.vm.save()

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    onActivated: root.vm.save()
                }
            }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 12

            OstrelInput {
                id: website

                objectName: "vault-add-website"
                width: parent.width
                label: root.vm.texts.website
                placeholder: root.vm.texts.websitePlaceholder
                autocorrect: false
                autofocus: true
                inputMethodHints: Qt.ImhUrlCharactersOnly
                onEdited: (text) => { root.vm.website = text }

                Binding on text { value: root.vm.website }
            }

            OstrelInput {
                objectName: "vault-add-username"
                width: parent.width
                label: root.vm.texts.username
                placeholder: root.vm.texts.usernamePlaceholder
                autocorrect: false
                inputMethodHints: Qt.ImhEmailCharactersOnly
                onEdited: (text) => { root.vm.username = text }

                Binding on text { value: root.vm.username }
            }

            Column {
                width: parent.width
                spacing: 6

                OstrelInput {
                    id: password

                    objectName: "vault-add-password"
                    width: parent.width
                    label: root.vm.texts.password
                    autocorrect: false
                    onEdited: (text) => { root.vm.password = text }
                    trailing: Component {
                        Item {
                            objectName: "vault-add-generate"
                            width: 28
                            height: 28

                            OstrelIcon {
                                anchors.centerIn: parent
                                name: OstrelIconName.Refresh
                                size: 18
                                color: OstrelTheme.tokens.accent
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                iconOnly: true
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.generate
                                Accessible.onPressAction: root.vm.generate()
                                onActivated: root.vm.generate()
                            }
                        }
                    }

                    Binding on text { value: root.vm.password }
                }

                OstrelLabel {
                    objectName: "vault-add-strength"
                    mono: true
                    size: 10
                    color: root.vm.strong ? root.tokens.ok : root.tokens.accent
                    text: root.vm.strengthNote
                }
            }

            // Sharing with agents is not offered yet: the switches stay off.
            Rectangle {
                width: parent.width
                height: share.implicitHeight + 24
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: share

                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 10

                    OstrelLabel {
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: root.vm.texts.shareWithAgent
                    }

                    Repeater {
                        model: [root.vm.texts.travelAgent, root.vm.texts.shoppingAgent]

                        delegate: Item {
                            required property var modelData

                            width: share.width
                            height: 32

                            OstrelLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 14
                                text: parent.modelData
                            }

                            OstrelToggle {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                value: false
                                enabled: false
                                semanticLabel: parent.modelData
                            }
                        }
                    }
                }
            }
        }
    }
}
