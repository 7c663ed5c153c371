import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/profile/edit": the login e-mail, read-only. Its rules live in ProfileEditModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.profileModel(root)

    objectName: "profileEditScreen"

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

    OstrelAsyncRetry {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        model: root.vm.retry

        Column {
            x: 20
            y: 16
            width: parent.width - 40
            spacing: 8

            // One read-only element for assistive technology.
            Rectangle {
                objectName: "profile.emailRow"
                width: parent.width
                height: Math.max(52, emailColumn.implicitHeight + 20)
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline
                Accessible.role: Accessible.StaticText
                Accessible.name: root.vm.semantics
                Accessible.readOnly: true

                Column {
                    id: emailColumn

                    x: 14
                    y: 10
                    width: parent.width - 28
                    spacing: 4

                    Item {
                        width: parent.width
                        height: loginLabel.implicitHeight

                        OstrelLabel {
                            id: loginLabel
                            mono: true
                            size: 9
                            letter: 0.14
                            color: root.tokens.ink50
                            text: root.vm.texts.loginEmail
                        }

                        OstrelLabel {
                            anchors.right: parent.right
                            mono: true
                            size: 9
                            letter: 0.14
                            color: root.tokens.ink50
                            text: root.vm.texts.readOnly
                        }
                    }

                    OstrelLabel {
                        objectName: "profile.email"
                        width: parent.width
                        size: 15
                        color: root.tokens.ink50
                        elide: Text.ElideRight
                        text: root.vm.email
                    }
                }
            }

            OstrelLabel {
                width: parent.width
                size: 11.5
                wrapMode: Text.Wrap
                color: root.tokens.ink50
                text: root.vm.texts.emailNote
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
