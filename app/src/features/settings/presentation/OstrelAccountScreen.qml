import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/account": the profile row, the sign-in card and the device sessions, with pull
// to refresh. Its rules live in AccountScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.accountModel(root)

    objectName: "accountScreen"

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

    OstrelRefreshList {
        id: list

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: column.implicitHeight + 40
        refreshing: root.vm.refreshing
        onRefreshRequested: root.vm.refresh()

        Column {
            id: column

            x: 20
            y: 12
            width: list.width - 40
            spacing: 0

            OstrelLabel {
                width: parent.width
                size: 28
                weight: 700
                letter: -0.03
                text: root.vm.texts.title
            }

            Item { width: 1; height: 4 }

            OstrelLabel {
                mono: true
                size: 10
                letter: 0.22
                color: root.tokens.ink50
                text: root.vm.texts.tagline
            }

            Item { width: 1; height: 18 }

            // The profile row.
            Rectangle {
                objectName: "account.profileRow"
                width: parent.width
                height: 80
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.name
                Accessible.onPressAction: root.vm.openProfile()

                Rectangle {
                    id: avatar

                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 56
                    color: "#FF4200"

                    Text {
                        objectName: "account.initials"
                        anchors.centerIn: parent
                        text: root.vm.initials
                        textFormat: Text.PlainText
                        color: "white"
                        font: OstrelText.sans(22, 0, 700)
                    }
                }

                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 14
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    OstrelLabel {
                        objectName: "account.name"
                        width: parent.width
                        size: 18
                        weight: 700
                        elide: Text.ElideRight
                        text: root.vm.name
                    }

                    OstrelLabel {
                        width: parent.width
                        size: 13
                        color: root.tokens.ink50
                        elide: Text.ElideRight
                        text: root.vm.email
                    }
                }

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.openProfile()
                }
            }

            Item { width: 1; height: 22 }

            AccountGroupLabel { text: root.vm.texts.sectionSignIn }

            // The sign-in card.
            Rectangle {
                objectName: "account.signInCard"
                width: parent.width
                height: signIn.implicitHeight
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: signIn

                    width: parent.width

                    Repeater {
                        model: [
                            { title: root.vm.texts.email, value: root.vm.email },
                            { title: root.vm.texts.signInMethod, value: root.vm.texts.signInMethodValue }
                        ]

                        delegate: Item {
                            required property var modelData
                            required property int index

                            width: signIn.width
                            height: 58

                            Rectangle {
                                visible: parent.index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }

                            Column {
                                x: 14
                                width: parent.width - 28
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3

                                OstrelLabel {
                                    size: 14
                                    weight: 600
                                    text: modelData.title
                                }

                                OstrelLabel {
                                    width: parent.width
                                    mono: true
                                    size: 11
                                    color: root.tokens.ink50
                                    elide: Text.ElideRight
                                    text: modelData.value
                                }
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 22 }

            AccountGroupLabel { text: root.vm.devicesLabel }

            // The devices card.
            Rectangle {
                objectName: "account.devicesCard"
                width: parent.width
                height: root.vm.devicesState === "data" ? rows.implicitHeight : note.implicitHeight + 28
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                OstrelLabel {
                    id: note

                    objectName: "account.devicesNote"
                    visible: root.vm.devicesState !== "data"
                    x: 14
                    y: 14
                    width: parent.width - 28
                    size: 13
                    wrapMode: Text.Wrap
                    color: root.tokens.ink50
                    text: root.vm.devicesNote
                }

                Column {
                    id: rows

                    visible: root.vm.devicesState === "data"
                    width: parent.width

                    Repeater {
                        model: root.vm.deviceRows

                        delegate: Item {
                            required property var modelData
                            required property int index

                            objectName: "account.device." + modelData.sid
                            width: rows.width
                            height: 56

                            Rectangle {
                                visible: parent.index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }

                            Rectangle {
                                id: dot

                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6
                                height: 6
                                radius: 3
                                color: modelData.current ? root.tokens.ok : root.tokens.ink50
                            }

                            Column {
                                anchors.left: dot.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3

                                OstrelLabel {
                                    width: parent.width
                                    size: 14
                                    weight: 500
                                    elide: Text.ElideRight
                                    text: modelData.label
                                }

                                OstrelLabel {
                                    width: parent.width
                                    mono: true
                                    size: 10
                                    color: root.tokens.ink50
                                    elide: Text.ElideRight
                                    text: modelData.meta
                                }
                            }
                        }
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

    component AccountGroupLabel: OstrelLabel {
        width: parent ? parent.width : 0
        bottomPadding: 6
        mono: true
        size: 10
        letter: 0.16
        color: root.tokens.ink50
    }
}
