import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Auth

// "/onboard/register": the user confirms being 18 or older and creates the account of the
// pending registration. Its rules live in RegistrationViewModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: AuthScreens.registrationModel(root)

    objectName: "registrationDeclarationScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.leave()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: list.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: list

            x: 24
            y: 16
            width: parent.width - 48
            spacing: 16

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 28
                weight: 700
                letter: -0.02
                text: root.vm.title
            }

            OstrelLabel {
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                size: 14
                color: root.tokens.ink50
                text: root.vm.lead
            }

            // The age box: one checkbox for assistive technology, the whole row one tap target.
            Item {
                id: ageBox

                objectName: "register-age-box"
                width: parent.width
                height: ageTexts.implicitHeight
                enabled: !root.vm.busy

                Accessible.role: Accessible.CheckBox
                Accessible.name: root.vm.ageLabel
                Accessible.checkable: true
                Accessible.checked: root.vm.ageConfirmed
                Accessible.onToggleAction: root.vm.toggleAge()
                Accessible.onPressAction: root.vm.toggleAge()

                Rectangle {
                    id: square

                    y: 1
                    width: 22
                    height: 22
                    color: root.vm.ageConfirmed ? "#FF4200" : "transparent"
                    border.width: 1.5
                    border.color: root.vm.ageConfirmed ? "#FF4200" : root.tokens.line

                    OstrelIcon {
                        anchors.centerIn: parent
                        visible: root.vm.ageConfirmed
                        name: OstrelIconName.Check
                        size: 16
                        color: "white"
                    }
                }

                Column {
                    id: ageTexts

                    anchors.left: square.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    spacing: 4

                    OstrelLabel {
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 15
                        weight: 600
                        text: root.vm.ageLabel
                        Accessible.ignored: true
                    }

                    OstrelLabel {
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.ink50
                        text: root.vm.ageNote
                        Accessible.ignored: true
                    }
                }

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.toggleAge()
                }
            }

            Flow {
                width: parent.width
                spacing: 16

                Repeater {
                    model: [
                        { label: root.vm.termsLabel, open: () => root.vm.openTerms() },
                        { label: root.vm.privacyLabel, open: () => root.vm.openPrivacy() }
                    ]

                    delegate: OstrelLabel {
                        required property var modelData

                        topPadding: 8
                        bottomPadding: 8
                        size: 13
                        color: root.tokens.ink72
                        text: modelData.label
                        Accessible.role: Accessible.Link
                        Accessible.name: text

                        Rectangle {
                            x: 0
                            y: parent.height - parent.bottomPadding + 1
                            width: parent.contentWidth
                            height: 1
                            color: parent.color
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: parent.modelData.open()
                        }
                    }
                }
            }

            OstrelBtn {
                objectName: "register-create"
                tone: OstrelTone.Technical
                label: root.vm.createLabel
                disabled: !root.vm.canCreate
                action: () => root.vm.create()
            }

            OstrelBtn {
                variant: OstrelBtnVariant.Ghost
                tone: OstrelTone.Technical
                label: root.vm.cancelLabel
                disabled: root.vm.busy
                action: () => root.vm.leave()
            }

            OstrelLabel {
                objectName: "register-error"
                width: parent.width
                visible: root.vm.showsError
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.danger
                text: root.vm.errorText
            }
        }
    }
}
