import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/contacts/new": the new-contact form. Its rules live in CallContactNewModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.contactNewModel(page && page.arguments ? page.arguments.number : undefined, root)

    objectName: "callContactNewScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        showBack: true
        onBack: root.vm.close()
    }

    Flickable {
        anchors.top: nav.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 16
            width: parent.width - 32
            spacing: 10

            OstrelLabel {
                size: 26
                weight: 700
                text: root.vm.texts.title
            }

            CallAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 76
                initials: root.vm.initials
            }

            CallLabel { text: root.vm.texts.name }
            OstrelInput {
                objectName: "call-new-name"
                width: parent.width
                placeholder: root.vm.texts.namePlaceholder
                autocorrect: false
                text: root.vm.name
                onEdited: text => root.vm.setName(text)
            }

            CallLabel { text: root.vm.texts.phone }
            OstrelInput {
                objectName: "call-new-phone"
                width: parent.width
                placeholder: root.vm.texts.phoneHint
                autocorrect: false
                inputMethodHints: Qt.ImhDialableCharactersOnly
                error: root.vm.phoneError
                text: root.vm.phone
                onEdited: text => root.vm.setPhone(text)
            }

            CallLabel { text: root.vm.texts.company }
            OstrelInput {
                objectName: "call-new-company"
                width: parent.width
                placeholder: root.vm.texts.optional
                autocorrect: false
                text: root.vm.company
                onEdited: text => root.vm.setCompany(text)
            }

            CallLabel { text: root.vm.texts.email }
            OstrelInput {
                objectName: "call-new-email"
                width: parent.width
                placeholder: root.vm.texts.optional
                autocorrect: false
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: root.vm.email
                onEdited: text => root.vm.setEmail(text)
            }

            OstrelLabel {
                objectName: "call-new-error"
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 12.5
                color: root.tokens.danger
                text: root.vm.error
            }

            CallNotYet {
                visible: root.vm.notYet
                label: root.vm.texts.notYet
            }
        }
    }

    OstrelToastAvoid {
        id: footer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight

        Rectangle {
            implicitHeight: save.height + 24
            color: root.tokens.bg

            OstrelBtn {
                id: save

                objectName: "call-new-save"
                x: 16
                y: 12
                width: parent.width - 32
                fullWidth: false
                label: root.vm.texts.save
                action: root.vm.canSave ? (() => root.vm.save()) : null
            }
        }
    }
}
