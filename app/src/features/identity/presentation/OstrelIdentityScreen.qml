import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Identity

// "/identity": the identity card, its details and the sessions. Its rules live in
// IdentityScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: IdentityScreens.identityModel(root)

    objectName: "identityScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message) { OstrelToasts.show(root, message, {}) }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
        trailing: Component {
            Item {
                objectName: "identity.createNew"
                width: 32
                height: 32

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
                    Accessible.name: root.vm.texts.createNew
                    Accessible.onPressAction: root.vm.createIdentity()
                    onActivated: root.vm.createIdentity()
                }
            }
        }
    }

    // The page is one list, so that a long list of sessions is built as it scrolls: the card,
    // its details and the sessions' caption are its header, the sessions its rows.
    OstrelListView {
        id: list

        objectName: "identity.list"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        boundsBehavior: Flickable.StopAtBounds
        model: root.vm.sessionsRetry.view === OstrelAsyncRetryModel.Data ? root.vm.sessionRows : null

        header: Column {
            x: 20
            width: list.width - 40
            topPadding: 8
            // The sessions' block is empty over rows, and a column leaves out an empty item
            // with its spacing.
            bottomPadding: list.count > 0 ? 14 : 0
            spacing: 14

            OstrelLabel {
                width: parent.width
                size: 28
                weight: 700
                letter: -0.03
                text: root.vm.texts.title
            }

            OstrelAsyncRetry {
                width: parent.width
                height: root.vm.profileRetry.view === OstrelAsyncRetryModel.Data ? body.implicitHeight : 120
                model: root.vm.profileRetry

                Column {
                    id: body

                    width: parent.width
                    spacing: 12

                    OstrelLabel {
                        mono: true
                        size: 10
                        letter: 0.14
                        color: root.tokens.ink50
                        text: root.vm.statusLine
                    }

                    // The identity card.
                    Rectangle {
                        objectName: "identity.card"
                        width: parent.width
                        height: width / 1.6
                        color: "#FF4200"

                        Item {
                            anchors.fill: parent
                            anchors.margins: 18

                            Column {
                                width: parent.width - typeLabel.width - 12
                                spacing: 4

                                OstrelLabel {
                                    mono: true
                                    size: 9
                                    letter: 0.22
                                    color: "#B80B0D10"
                                    text: root.vm.texts.cardEyebrow
                                }

                                OstrelLabel {
                                    objectName: "identity.cardName"
                                    width: parent.width
                                    size: 16
                                    weight: 700
                                    elide: Text.ElideRight
                                    color: "#FF0B0D10"
                                    text: root.vm.cardName
                                }
                            }

                            OstrelLabel {
                                id: typeLabel
                                anchors.right: parent.right
                                mono: true
                                size: 10
                                color: "#FF0B0D10"
                                text: root.vm.texts.cardType
                            }

                            OstrelLabel {
                                anchors.bottom: bottomRow.top
                                anchors.bottomMargin: 10
                                width: parent.width
                                mono: true
                                size: 14
                                letter: 0.12
                                elide: Text.ElideRight
                                color: "#FF0B0D10"
                                text: root.vm.userId
                            }

                            Item {
                                id: bottomRow
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: localeLabel.implicitHeight

                                OstrelLabel {
                                    id: localeLabel
                                    mono: true
                                    size: 10
                                    color: "#FF0B0D10"
                                    text: root.vm.locale
                                }

                                OstrelLabel {
                                    objectName: "identity.created"
                                    anchors.right: parent.right
                                    mono: true
                                    size: 10
                                    color: "#FF0B0D10"
                                    text: root.vm.created
                                }
                            }
                        }
                    }

                    // The detail rows.
                    Rectangle {
                        width: parent.width
                        height: details.implicitHeight
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            id: details

                            width: parent.width

                            Repeater {
                                model: root.vm.detailRows

                                delegate: Item {
                                    required property var modelData
                                    required property int index

                                    width: details.width
                                    height: rowText.implicitHeight + 24

                                    Rectangle {
                                        visible: parent.index > 0
                                        width: parent.width
                                        height: 1
                                        color: root.tokens.hairline
                                    }

                                    Rectangle {
                                        id: tile
                                        x: 14
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 32
                                        height: 32
                                        color: root.tokens.surface2

                                        OstrelIcon {
                                            anchors.centerIn: parent
                                            name: modelData.icon === "mail" ? OstrelIconName.Mail
                                                                            : modelData.icon === "card" ? OstrelIconName.Card : OstrelIconName.Phone
                                            size: 14
                                            color: root.tokens.ink
                                        }
                                    }

                                    Column {
                                        id: rowText
                                        anchors.left: tile.right
                                        anchors.leftMargin: 12
                                        anchors.right: parent.right
                                        anchors.rightMargin: 14
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2

                                        OstrelLabel {
                                            mono: true
                                            size: 9
                                            letter: 0.16
                                            color: root.tokens.ink50
                                            text: modelData.label
                                        }

                                        OstrelLabel {
                                            width: parent.width
                                            size: 14
                                            weight: 500
                                            elide: Text.ElideRight
                                            text: modelData.value
                                        }

                                        OstrelLabel {
                                            width: parent.width
                                            size: 11
                                            wrapMode: Text.Wrap
                                            color: root.tokens.ink50
                                            text: modelData.note
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            OstrelLabel {
                mono: true
                size: 10
                letter: 0.16
                color: root.tokens.ink50
                text: root.vm.texts.sessions
            }

            OstrelAsyncRetry {
                width: parent.width
                height: root.vm.sessionsRetry.view === OstrelAsyncRetryModel.Data
                        ? (list.count > 0 ? 0 : emptyCard.height) : 120
                model: root.vm.sessionsRetry

                Rectangle {
                    id: emptyCard

                    visible: list.count === 0
                    width: parent.width
                    height: emptyNote.implicitHeight + 28
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    OstrelLabel {
                        id: emptyNote
                        x: 14
                        y: 14
                        size: 12
                        color: root.tokens.ink50
                        text: root.vm.texts.noActiveSessions
                    }
                }
            }
        }

        delegate: OstrelCardListRow {
            id: session

            required property string sid
            required property bool current
            required property string kind
            required property string label
            required property string lastActive
            required property bool last
            required property int index

            width: list.width
            inset: 20
            firstRow: session.index === 0
            lastRow: session.last
            // The card's edges lie over its rows, as 64 high as ever.
            rowHeight: 64 - (session.firstRow ? 1 : 0) - (session.lastRow ? 1 : 0)

            Item {
                objectName: "identity.session." + session.sid
                width: session.innerWidth
                height: session.rowHeight

                Rectangle {
                    id: sessionTile
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    color: root.tokens.surface2

                    OstrelIcon {
                        anchors.centerIn: parent
                        name: OstrelIconName.Phone
                        size: 14
                        color: session.current ? "#FF4200" : root.tokens.ink
                    }
                }

                Column {
                    anchors.left: sessionTile.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 13
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    OstrelLabel {
                        mono: true
                        size: 9
                        letter: 0.16
                        color: session.current ? "#FF4200" : root.tokens.ink50
                        text: session.kind
                    }

                    OstrelLabel {
                        objectName: "label"
                        width: parent.width
                        size: 14
                        weight: 500
                        elide: Text.ElideRight
                        text: session.label
                    }

                    OstrelLabel {
                        size: 11
                        color: root.tokens.ink50
                        text: session.lastActive
                    }
                }
            }
        }

        footer: Column {
            x: 20
            width: list.width - 40
            topPadding: 14
            bottomPadding: 12
            spacing: 14

            Text {
                objectName: "identity.manageDevices"
                text: root.vm.texts.manageDevices
                textFormat: Text.PlainText
                color: "#FF4200"
                font: OstrelText.sans(13, -0.01, 600)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.vm.manageDevices()

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -6
                    onActivated: root.vm.manageDevices()
                }
            }

            Item { width: 1; height: 20 }
        }
    }
}
