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

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Shield
                    size: 20
                    color: root.tokens.ink
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.lock
                    Accessible.onPressAction: root.vm.lockVault()
                    onActivated: root.vm.lockVault()
                }
            }

            Item {
                objectName: "vault-add-button"
                width: 34
                height: 34

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Plus
                    size: 20
                    color: root.tokens.accent
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.add
                    Accessible.onPressAction: root.vm.addEntry()
                    onActivated: root.vm.addEntry()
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
                objectName: "vault-error-body"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 14
                color: root.tokens.ink50
                text: root.vm.errorBody
            }

            Item { width: 1; height: 6 }

            OstrelBtn {
                objectName: "vault-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                fullWidth: false
                label: root.vm.texts.retry
                variant: OstrelBtnVariant.Secondary
                size: OstrelBtnSize.Md
                action: function() { root.vm.retry() }
            }
        }

        Loader {
            anchors.fill: parent
            active: root.vm.locked && root.vm.status === "ready"
            // The master password field takes the keyboard as the lock shows.
            focus: active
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

        // The rows are built as they scroll; the card around them is drawn row by row.
        OstrelListView {
            id: list

            objectName: "vault-list"
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: root.vm.status === "ready" ? root.vm.rows : null

            header: Item {
                width: list.width
                height: top.implicitHeight + 8 + (root.vm.rows.count > 0 ? 12 : 0)

                Column {
                    id: top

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

                    // With no entries the card stays, empty.
                    Rectangle {
                        visible: root.vm.status === "ready" && root.vm.rows.count === 0
                        width: parent.width
                        height: 2
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline
                    }
                }
            }

            footer: Item { width: 1; height: 24 }

            delegate: OstrelCardListRow {
                id: row

                required property var entryId
                required property string initial
                required property string site
                required property string username
                required property string strength
                required property bool last
                required property int index

                objectName: "vault-row-" + entryId
                width: list.width
                firstRow: index === 0
                lastRow: last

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
                        text: row.initial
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
                        text: row.site
                    }

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 11
                        color: root.tokens.ink50
                        text: row.username
                    }
                }

                Rectangle {
                    id: bar

                    anchors.right: chevron.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: 28
                    color: row.strength === "strong" ? root.tokens.ok
                         : row.strength === "medium" ? root.tokens.accent : root.tokens.danger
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

                OstrelPressable {
                    anchors.fill: parent
                    ringOutset: 0
                    onActivated: root.vm.openEntry(row.entryId)
                }
            }
        }
    }
}
