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

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: tile.modelData.go()
                }
            }
        }
    }

    // The aliases are built as they scroll; the card around them is drawn row by row.
    OstrelListView {
        id: scroller

        objectName: "mail-list"
        anchors.top: shortcuts.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.vm.aliasesStatus === "ready" ? root.vm.rows : null

        header: Column {
            x: 16
            width: scroller.width - 32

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
            visible: root.vm.aliasesStatus === "error" || (root.vm.aliasesStatus === "ready" && root.vm.rows.count === 0)
            width: parent.width
            topPadding: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 13
            color: root.tokens.ink50
            text: root.vm.aliasesStatus === "error" ? root.vm.aliasesError : root.vm.texts.empty
        }

            // The card's top edge.
            Rectangle {
                objectName: "mail-aliases"
                visible: root.vm.aliasesStatus === "ready" && root.vm.rows.count > 0
                width: parent.width
                height: visible ? 1 : 0
                color: root.tokens.hairline
            }
        }

        delegate: OstrelCardListRow {
            id: row

            required property string aliasId
            required property string title
            required property string address
            required property bool active
            required property string stateWord
            required property string forwardTo
            required property bool copied
            required property bool last

            width: scroller.width
            lastRow: last
            rowHeight: 58

            OstrelSwipeRow {
                id: swipe

                width: parent.width
                height: row.rowHeight
                dismissible: true
                rowKey: "alias-row-" + row.aliasId
                secondActionKey: "alias-delete-" + row.aliasId
                secondLabel: root.vm.texts["delete"]
                onTapped: root.openSheet(row.aliasId)
                onDismissRequested: root.vm.deleteBySwipe(row.aliasId)

                Connections {
                    target: root.vm
                    function onRowRestored(id) { if (id === row.aliasId) swipe.reset() }
                }

                OstrelIcon {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Mask
                    size: 18
                    color: row.active ? root.tokens.accent : root.tokens.ink50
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
                        color: row.active ? root.tokens.ink : root.tokens.ink50
                        text: row.title
                    }

                    Row {
                        id: second

                        width: parent.width

                        // The address gives way first, so the state word stays in view. No clip
                        // here: it would cut the state word's focus ring.
                        OstrelLabel {
                            width: Math.max(0, Math.min(implicitWidth, second.width - stateWordText.width
                                            - (forward.visible ? Math.min(forward.implicitWidth, second.width * 0.3) : 0)))
                            elide: Text.ElideMiddle
                            mono: true
                            size: 10.5
                            color: root.tokens.ink50
                            text: row.address + " · "
                        }

                        OstrelLabel {
                            id: stateWordText

                            objectName: "alias-toggle-" + row.aliasId
                            width: Math.min(implicitWidth, second.width)
                            elide: Text.ElideRight
                            mono: true
                            size: 10.5
                            color: row.active ? root.tokens.ok : root.tokens.ink50
                            text: row.stateWord
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: root.vm.toggleAlias(row.aliasId)

                            OstrelPressable {
                                anchors.fill: parent
                                anchors.margins: -6
                                onActivated: root.vm.toggleAlias(row.aliasId)
                            }
                        }

                        OstrelLabel {
                            id: forward

                            visible: row.forwardTo.length > 0
                            width: Math.min(implicitWidth, second.width * 0.3)
                            mono: true
                            size: 10.5
                            elide: Text.ElideRight
                            color: root.tokens.ink50
                            text: " · " + row.forwardTo
                        }
                    }
                }

                Item {
                    objectName: "alias-copy-" + row.aliasId
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44

                    OstrelIcon {
                        anchors.centerIn: parent
                        name: OstrelIconName.Copy
                        size: 16
                        color: row.copied ? root.tokens.ok : root.tokens.ink72
                    }

                    // At the card's right edge, which clips: the ring goes along the inside.
                    OstrelPressable {
                        anchors.fill: parent
                        ringOutset: 0
                        iconOnly: true
                        Accessible.role: Accessible.Button
                        Accessible.name: row.address
                        Accessible.onPressAction: root.vm.copyAlias(row.aliasId)
                        onActivated: root.vm.copyAlias(row.aliasId)
                    }
                }
            }
        }

        footer: Column {
            x: 16
            width: scroller.width - 32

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

            Item { width: 1; height: 32 }
        }
    }

    OstrelPullRefresh {
        anchors.fill: scroller
        flickable: scroller
        refreshing: root.vm.refreshing
        onRefreshRequested: root.vm.refresh()
    }
}
