import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// "/mail": the overview, the shortcuts and the aliases. Its rules live in MailScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: MailScreens.mailModel(root)

    objectName: "mailScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    function openSheet(aliasId) {
        OstrelDialogs.showScrollSheet(root, aliasSheet, { aliasId: aliasId })
    }

    Component {
        id: aliasSheet
        MailAliasSheet {}
    }

    MailHeader {
        id: header

        title: root.vm.texts.title
        titleSize: 32
        backLabel: root.vm.texts.back
        onBack: root.vm.back()
    }

    Row {
        id: shortcuts

        anchors.top: header.bottom
        anchors.topMargin: 16
        x: 16
        width: parent.width - 32
        spacing: 8

        Repeater {
            model: [
                { key: "mail-new", label: root.vm.texts.newAlias, icon: OstrelIconName.Plus, go: () => root.vm.openNewAlias() },
                { key: "mail-messages", label: root.vm.texts.messages, icon: OstrelIconName.Mail, go: () => root.vm.openMessages() },
                { key: "mail-compose", label: root.vm.texts.compose, icon: OstrelIconName.Invite, go: () => root.vm.openCompose() }
            ]

            delegate: Rectangle {
                id: tile

                required property var modelData

                objectName: modelData.key
                width: (shortcuts.width - 16) / 3
                height: 68
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: modelData.go()

                Column {
                    anchors.centerIn: parent
                    spacing: 6

                    OstrelIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.modelData.icon
                        size: 18
                        color: root.tokens.accent
                    }

                    OstrelLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 12.5
                        weight: 500
                        elide: Text.ElideRight
                        text: tile.modelData.label
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: tile.modelData.go()
                }
            }
        }
    }

    OstrelRefreshList {
        id: scroller

        objectName: "mail-list"
        anchors.top: shortcuts.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: list.implicitHeight + 32
        refreshing: root.vm.refreshing
        onRefreshRequested: root.vm.refresh()

        Column {
            id: list

            x: 16
            width: parent.width - 32

            Rectangle {
                objectName: "mail-overview"
                visible: root.vm.overviewShown
                width: parent.width
                height: visible ? overview.implicitHeight + 28 : 0
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: overview

                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 12

                    OstrelLabel {
                        objectName: "mail-domain"
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 13
                        color: root.tokens.accent
                        text: root.vm.domainText
                    }

                    Row {
                        width: parent.width

                        Repeater {
                            model: [
                                { value: root.vm.aliasesFigure, caption: root.vm.texts.aliasesStat, right: false },
                                { value: root.vm.sentFigure, caption: root.vm.texts.sentTodayStat, right: false },
                                { value: root.vm.storageFigure, caption: root.vm.texts.storageStat, right: true }
                            ]

                            delegate: Column {
                                id: figure

                                required property var modelData

                                width: overview.width / 3
                                spacing: 2

                                OstrelLabel {
                                    width: parent.width
                                    horizontalAlignment: figure.modelData.right ? Text.AlignRight : Text.AlignLeft
                                    size: 18
                                    weight: 600
                                    text: figure.modelData.value
                                }

                                OstrelLabel {
                                    width: parent.width
                                    horizontalAlignment: figure.modelData.right ? Text.AlignRight : Text.AlignLeft
                                    mono: true
                                    size: 9
                                    color: root.tokens.ink50
                                    text: figure.modelData.caption
                                }
                            }
                        }
                    }
                }
            }

            MailLabel {
                caption: root.vm.texts.aliasesLabel
                gap: 18
            }

            OstrelSpinner {
                objectName: "mail-aliases-loading"
                visible: root.vm.aliasesStatus === "loading"
                anchors.horizontalCenter: parent.horizontalCenter
                width: visible ? 24 : 0
                height: visible ? 24 : 0
                color: root.tokens.accent
            }

            OstrelLabel {
                objectName: "mail-aliases-message"
                visible: root.vm.aliasesStatus === "error" || (root.vm.aliasesStatus === "ready" && root.vm.aliases.length === 0)
                width: parent.width
                topPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink50
                text: root.vm.aliasesStatus === "error" ? root.vm.aliasesError : root.vm.texts.empty
            }

            Rectangle {
                objectName: "mail-aliases"
                visible: root.vm.aliasesStatus === "ready" && root.vm.aliases.length > 0
                width: parent.width
                height: visible ? rows.implicitHeight + 2 : 0
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: rows

                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        model: root.vm.aliases

                        delegate: OstrelSwipeRow {
                            id: row

                            required property var modelData
                            required property int index

                            width: rows.width
                            height: 58
                            dismissible: true
                            rowKey: "alias-row-" + modelData.id
                            secondActionKey: "alias-delete-" + modelData.id
                            secondLabel: root.vm.texts["delete"]
                            onTapped: root.openSheet(modelData.id)
                            onDismissRequested: root.vm.deleteBySwipe(modelData.id)

                            Connections {
                                target: root.vm
                                function onRowRestored(id) { if (id === row.modelData.id) row.reset() }
                            }

                            Rectangle {
                                visible: row.index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }

                            OstrelIcon {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                name: OstrelIconName.Mask
                                size: 18
                                color: row.modelData.active ? root.tokens.accent : root.tokens.ink50
                            }

                            Column {
                                x: 44
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 44 - 48
                                spacing: 3

                                OstrelLabel {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    size: 14
                                    weight: 500
                                    color: row.modelData.active ? root.tokens.ink : root.tokens.ink50
                                    text: row.modelData.title
                                }

                                Row {
                                    id: second

                                    width: parent.width
                                    clip: true

                                    // The address gives way first, so the state word stays in view.
                                    OstrelLabel {
                                        width: Math.min(implicitWidth, second.width - stateWord.implicitWidth
                                                        - (forward.visible ? Math.min(forward.implicitWidth, second.width * 0.3) : 0))
                                        elide: Text.ElideMiddle
                                        mono: true
                                        size: 10.5
                                        color: root.tokens.ink50
                                        text: row.modelData.address + " · "
                                    }

                                    OstrelLabel {
                                        id: stateWord

                                        objectName: "alias-toggle-" + row.modelData.id
                                        mono: true
                                        size: 10.5
                                        color: row.modelData.active ? root.tokens.ok : root.tokens.ink50
                                        text: row.modelData.stateWord
                                        Accessible.role: Accessible.Button
                                        Accessible.name: text
                                        Accessible.onPressAction: root.vm.toggleAlias(row.modelData.id)

                                        MouseArea {
                                            anchors.fill: parent
                                            anchors.margins: -6
                                            onClicked: root.vm.toggleAlias(row.modelData.id)
                                        }
                                    }

                                    OstrelLabel {
                                        id: forward

                                        visible: row.modelData.forwardTo.length > 0
                                        width: Math.min(implicitWidth, second.width * 0.3)
                                        mono: true
                                        size: 10.5
                                        elide: Text.ElideRight
                                        color: root.tokens.ink50
                                        text: " · " + row.modelData.forwardTo
                                    }
                                }
                            }

                            Item {
                                objectName: "alias-copy-" + row.modelData.id
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 44
                                height: 44
                                Accessible.role: Accessible.Button
                                Accessible.name: row.modelData.address
                                Accessible.onPressAction: root.vm.copyAlias(row.modelData.id)

                                OstrelIcon {
                                    anchors.centerIn: parent
                                    name: OstrelIconName.Copy
                                    size: 16
                                    color: row.modelData.copied ? root.tokens.ok : root.tokens.ink72
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: root.vm.copyAlias(row.modelData.id)
                                }
                            }
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "mail-copied"
                visible: root.vm.copiedLine.length > 0
                width: parent.width
                topPadding: 8
                elide: Text.ElideRight
                mono: true
                size: 9.5
                color: root.tokens.ok
                text: root.vm.copiedLine
            }
        }
    }
}
