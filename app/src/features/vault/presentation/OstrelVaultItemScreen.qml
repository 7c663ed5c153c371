import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vault

// "/vault/<id>": one entry with its copy actions, the site and deletion. Its rules live in
// VaultItemModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "vaultItemScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = VaultScreens.itemModel(Number(root.page.arguments.id), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "success" ? OstrelToastKind.Success : OstrelToastKind.Error })
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.title : ""
        onBack: root.vm.back()
    }

    OstrelLabel {
        objectName: "vault-item-not-found"
        visible: root.vm !== null && !root.vm.found
        x: 24
        width: parent.width - 48
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        size: 15
        color: root.tokens.ink50
        text: root.vm ? root.vm.texts.notFound : ""
    }

    Flickable {
        visible: root.vm !== null && root.vm.found
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 16

            Row {
                width: parent.width
                spacing: 14

                Rectangle {
                    width: 56
                    height: 56
                    color: root.tokens.surface3

                    OstrelLabel {
                        anchors.centerIn: parent
                        size: 24
                        weight: 700
                        text: root.vm ? root.vm.initial : ""
                    }
                }

                OstrelLabel {
                    objectName: "vault-item-site"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 70
                    elide: Text.ElideRight
                    size: 22
                    weight: 700
                    text: root.vm ? root.vm.site : ""
                }
            }

            // The detail card: user name, password, and the URL when there is one.
            Rectangle {
                width: parent.width
                height: details.implicitHeight + 2
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: details

                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: root.vm ? [
                            { key: "username", label: root.vm.texts.username, value: root.vm.username, mono: false,
                              copy: root.vm.texts.copyUsername },
                            { key: "password", label: root.vm.texts.password, value: root.vm.passwordText, mono: true,
                              copy: root.vm.texts.copyPassword },
                        ].concat(root.vm.hasUrl ? [{ key: "url", label: root.vm.texts.url, value: root.vm.url, mono: false,
                                                     copy: root.vm.texts.copyUrl }] : []) : []

                        delegate: Item {
                            id: detail

                            required property var modelData
                            required property int index

                            width: details.width
                            height: 58

                            Column {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 28 - actionsRow.width
                                spacing: 3

                                OstrelLabel {
                                    mono: true
                                    size: 9
                                    color: root.tokens.ink50
                                    text: detail.modelData.label
                                }

                                OstrelLabel {
                                    objectName: "vault-item-" + detail.modelData.key
                                    width: parent.width
                                    elide: Text.ElideRight
                                    mono: detail.modelData.mono
                                    size: 14
                                    text: detail.modelData.value
                                }
                            }

                            Row {
                                id: actionsRow

                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2

                                Item {
                                    objectName: "vault-item-toggle-password"
                                    visible: detail.modelData.key === "password"
                                    width: 34
                                    height: 34

                                    OstrelIcon {
                                        anchors.centerIn: parent
                                        name: root.vm && root.vm.passwordShown ? OstrelIconName.EyeOff : OstrelIconName.Eye
                                        size: 18
                                        color: root.tokens.ink72
                                    }

                                    OstrelPressable {
                                        anchors.fill: parent
                                        iconOnly: true
                                        Accessible.role: Accessible.Button
                                        Accessible.name: root.vm ? root.vm.texts.togglePassword : ""
                                        Accessible.onPressAction: root.vm.togglePassword()
                                        onActivated: root.vm.togglePassword()
                                    }
                                }

                                Item {
                                    objectName: "vault-item-copy-" + detail.modelData.key
                                    width: 34
                                    height: 34

                                    function copy() {
                                        if (detail.modelData.key === "username")
                                            root.vm.copyUsername()
                                        else if (detail.modelData.key === "password")
                                            root.vm.copyPassword()
                                        else
                                            root.vm.copyUrl()
                                    }

                                    OstrelIcon {
                                        anchors.centerIn: parent
                                        name: OstrelIconName.Copy
                                        size: 18
                                        color: root.tokens.ink72
                                    }

                                    OstrelPressable {
                                        anchors.fill: parent
                                        iconOnly: true
                                        Accessible.role: Accessible.Button
                                        Accessible.name: detail.modelData.copy
                                        Accessible.onPressAction: parent.copy()
                                        onActivated: parent.copy()
                                    }
                                }
                            }

                            Rectangle {
                                visible: detail.index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }
                        }
                    }
                }
            }

            // Activity: no per-entry trail is kept.
            Rectangle {
                width: parent.width
                height: activity.implicitHeight + 28
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: activity

                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10

                    OstrelLabel {
                        mono: true
                        size: 10
                        color: root.tokens.ink50
                        text: root.vm ? root.vm.texts.activity : ""
                    }

                    Row {
                        width: parent.width
                        spacing: 10

                        OstrelIcon {
                            name: OstrelIconName.Lock
                            size: 16
                            color: root.tokens.ink50
                        }

                        OstrelLabel {
                            width: parent.width - 26
                            wrapMode: Text.Wrap
                            size: 13
                            lineHeight: 1.4
                            color: root.tokens.ink72
                            text: root.vm ? root.vm.texts.privacyNote : ""
                        }
                    }
                }
            }

            OstrelBtn {
                objectName: "vault-item-open"
                variant: OstrelBtnVariant.Tonal
                label: root.vm ? root.vm.texts.openUrl : ""
                action: () => root.vm.openSite()
            }

            OstrelBtn {
                objectName: "vault-item-delete"
                variant: OstrelBtnVariant.Danger
                label: root.vm ? root.vm.texts.deleteEntry : ""
                disabled: root.vm !== null && root.vm.deleting
                action: () => root.vm.deleteEntry()
            }
        }
    }
}
