import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vault

// "/vault": the lock view while locked; unlocked, the decrypted entries. Its rules live in
// VaultScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: VaultScreens.vaultModel(root)

    objectName: "vaultScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
        trailing: root.vm.locked ? null : actions
    }

    Component {
        id: actions

        Row {
            spacing: 4

            Item {
                objectName: "vault-lock-button"
                width: 34
                height: 34
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.texts.lock
                Accessible.onPressAction: root.vm.lockVault()

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Shield
                    size: 20
                    color: root.tokens.ink
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.vm.lockVault()
                }
            }

            Item {
                objectName: "vault-add-button"
                width: 34
                height: 34
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.texts.add
                Accessible.onPressAction: root.vm.addEntry()

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Plus
                    size: 20
                    color: root.tokens.accent
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.vm.addEntry()
                }
            }
        }
    }

    Item {
        id: body

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        OstrelSpinner {
            objectName: "vault-spinner"
            visible: root.vm.status === "loading" && root.vm.locked
            anchors.centerIn: parent
            width: 28
            height: 28
            color: root.tokens.accent
        }

        Column {
            objectName: "vault-error"
            visible: root.vm.status === "error"
            x: 24
            width: parent.width - 48
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            OstrelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.vm.errorForbidden ? OstrelIconName.Shield : OstrelIconName.Search
                size: 32
                color: root.tokens.ink50
            }

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 18
                weight: 600
                text: root.vm.errorTitle
            }

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 14
                color: root.tokens.ink50
                text: root.vm.errorBody
            }
        }

        Loader {
            anchors.fill: parent
            active: root.vm.locked && root.vm.status === "ready"
            sourceComponent: Component {
                VaultLockView { lock: root.vm.lock }
            }
        }

        Loader {
            anchors.fill: parent
            active: !root.vm.locked && root.vm.status !== "error"
            sourceComponent: entriesView
        }
    }

    Component {
        id: entriesView

        Flickable {
            contentHeight: list.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: list

                x: 16
                y: 8
                width: parent.width - 32
                spacing: 12

                OstrelLabel {
                    objectName: "vault-title"
                    size: 26
                    weight: 700
                    text: root.vm.title
                }

                OstrelInput {
                    objectName: "vault-search"
                    width: parent.width
                    placeholder: root.vm.texts.searchHint
                    autocorrect: false
                    onEdited: (text) => { root.vm.search = text }
                    trailing: Component {
                        OstrelIcon {
                            name: OstrelIconName.Search
                            size: 16
                            color: OstrelTheme.tokens.ink50
                        }
                    }

                    Binding on text { value: root.vm.search }
                }

                OstrelLabel {
                    objectName: "vault-unreadable"
                    visible: root.vm.unreadableShown
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 13
                    color: root.tokens.danger
                    text: root.vm.unreadableText
                }

                Rectangle {
                    objectName: "vault-health"
                    visible: root.vm.healthShown
                    width: parent.width
                    height: health.implicitHeight + 20
                    color: Qt.rgba(root.tokens.accent.r, root.tokens.accent.g, root.tokens.accent.b, 0.08)
                    border.width: 1
                    border.color: root.tokens.accent

                    Row {
                        id: health

                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        spacing: 8

                        OstrelIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.Shield
                            size: 16
                            color: root.tokens.accent
                        }

                        OstrelLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 13
                            weight: 600
                            text: root.vm.weakText
                        }

                        OstrelLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, parent.width - x - 24)
                            elide: Text.ElideRight
                            size: 13
                            color: root.tokens.ink50
                            text: root.vm.healthCheckText
                        }

                        OstrelIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 14
                            color: root.tokens.ink50
                        }
                    }
                }

                OstrelSpinner {
                    objectName: "vault-spinner"
                    visible: root.vm.status === "loading"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28
                    height: 28
                    color: root.tokens.accent
                }

                Rectangle {
                    objectName: "vault-list"
                    visible: root.vm.status === "ready"
                    width: parent.width
                    height: rows.implicitHeight + 2
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: rows

                        x: 1
                        y: 1
                        width: parent.width - 2

                        Repeater {
                            model: root.vm.entries

                            delegate: Item {
                                id: row

                                required property var modelData
                                required property int index

                                objectName: "vault-row-" + modelData.id
                                width: rows.width
                                height: 60

                                Rectangle {
                                    id: tile

                                    x: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 36
                                    height: 36
                                    color: root.tokens.surface3

                                    OstrelLabel {
                                        anchors.centerIn: parent
                                        size: 15
                                        weight: 600
                                        text: row.modelData.initial
                                    }
                                }

                                Column {
                                    anchors.left: tile.right
                                    anchors.leftMargin: 12
                                    anchors.right: bar.left
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 2

                                    OstrelLabel {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        size: 15
                                        weight: 600
                                        text: row.modelData.site
                                    }

                                    OstrelLabel {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        mono: true
                                        size: 11
                                        color: root.tokens.ink50
                                        text: row.modelData.username
                                    }
                                }

                                Rectangle {
                                    id: bar

                                    anchors.right: chevron.left
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 3
                                    height: 28
                                    color: row.modelData.strength === "strong" ? root.tokens.ok
                                         : row.modelData.strength === "medium" ? root.tokens.accent : root.tokens.danger
                                }

                                OstrelIcon {
                                    id: chevron

                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: OstrelIconName.ChevRight
                                    size: 14
                                    color: root.tokens.ink50
                                }

                                Rectangle {
                                    visible: row.index < root.vm.entries.length - 1
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: root.tokens.hairline
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: root.vm.openEntry(row.modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
