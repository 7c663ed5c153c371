import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Agents

// "/agents": the account's delegated keys, created with scopes and a monthly cap, switched off
// or revoked. Its rules live in AgentsScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: AgentsScreens.agentsModel(root)
    property bool refreshing: false

    objectName: "agentsScreen"

    Component.onCompleted: root.vm.setToastContext(root)

    function startCreate() {
        const form = root.vm.createModel(root)
        OstrelDialogs.show(root, createDialog, { form: form }, function(accepted) {
            if (accepted === true)
                root.vm.create(form)
            form.destroy()
        })
    }

    function startRevoke(id, name) {
        OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.revoke, root.vm.texts.revokeBody,
                              { title: root.vm.revokeTitle(name), destructive: true },
                              function(confirmed) { if (confirmed) root.vm.revoke(id, name) })
    }

    Component { id: createDialog; AgentCreateDialog {} }
    Component { id: tokenDialog; AgentTokenDialog {} }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
        function onTokenReady() {
            const holder = root.vm.tokenModel(root)
            OstrelDialogs.show(root, tokenDialog, { holder: holder }, function(copied) {
                if (typeof copied === "string" && copied.length > 0)
                    OstrelToasts.show(root, copied, { kind: OstrelToastKind.Success })
                holder.destroy()
            })
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    RowLayout {
        id: header

        anchors.top: bar.bottom
        x: 16
        width: parent.width - 32
        height: 48

        OstrelLabel {
            Layout.fillWidth: true
            size: 28
            weight: 700
            text: root.vm.texts.title
        }

        Rectangle {
            objectName: "agents-new"
            implicitWidth: newRow.implicitWidth + 20
            implicitHeight: 32
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline
            Accessible.role: Accessible.Button
            Accessible.name: root.vm.texts.newButton
            Accessible.onPressAction: root.startCreate()

            Row {
                id: newRow

                anchors.centerIn: parent
                spacing: 6

                OstrelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Plus
                    size: 14
                    color: root.tokens.accent
                }

                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 13
                    weight: 600
                    text: root.vm.texts.newButton
                }
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: root.startCreate()
            }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        OstrelSpinner {
            objectName: "agents-loading"
            visible: root.vm.view === "loading"
            anchors.centerIn: parent
            width: 28
            height: 28
            color: root.tokens.accent
        }

        ListView {
            id: list

            objectName: "agents-list"
            visible: root.vm.view !== "loading"
            anchors.fill: parent
            topMargin: root.refreshing ? 32 : 8
            bottomMargin: 24
            spacing: 10
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            model: root.vm.view === "data" ? root.vm.rows : null
            onDragEnded: {
                if (contentY < originY - 64 && !root.refreshing) {
                    root.refreshing = true
                    root.vm.refresh()
                }
            }

            delegate: Rectangle {
                id: card

                required property var agentId
                required property string name
                required property string line
                required property bool active

                objectName: "agent-card-" + card.agentId
                x: 16
                width: list.width - 32
                height: cardRow.implicitHeight + 24
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                RowLayout {
                    id: cardRow

                    x: 14
                    y: 12
                    width: parent.width - 20
                    spacing: 8

                    Column {
                        Layout.fillWidth: true
                        spacing: 4

                        OstrelLabel {
                            width: parent.width
                            size: 15
                            weight: 600
                            elide: Text.ElideRight
                            text: card.name
                        }

                        OstrelLabel {
                            width: parent.width
                            mono: true
                            size: 11
                            wrapMode: Text.Wrap
                            color: root.tokens.ink50
                            text: card.line
                        }
                    }

                    OstrelToggle {
                        objectName: "agent-toggle-" + card.agentId
                        value: card.active
                        semanticLabel: card.name
                        action: function(next) { root.vm.setActive(card.agentId, next) }
                    }

                    Item {
                        objectName: "agent-revoke-" + card.agentId
                        width: 34
                        height: 34

                        OstrelIcon {
                            anchors.centerIn: parent
                            name: OstrelIconName.X
                            size: 16
                            color: root.tokens.ink50
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            iconOnly: true
                            Accessible.role: Accessible.Button
                            Accessible.name: root.vm.texts.revoke
                            Accessible.onPressAction: root.startRevoke(card.agentId, card.name)
                            onActivated: root.startRevoke(card.agentId, card.name)
                        }
                    }
                }
            }
        }

        OstrelSpinner {
            visible: root.refreshing
            x: (parent.width - width) / 2
            y: 4
            width: 20
            height: 20
            color: root.tokens.accent
        }

        OstrelLabel {
            objectName: "agents-message"
            visible: root.vm.view === "error" || root.vm.view === "empty"
            x: 24
            width: list.width - 48
            y: list.height / 2 - height
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 14
            color: root.tokens.ink50
            text: root.vm.view === "error" ? root.vm.errorText : root.vm.texts.empty
        }
    }
}
