import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Onboarding
import "qrc:/ostrel/auth"

// "/onboard/welcome": the carousel and the ways in (the desktop QR panel, the e-mailed link).
// Its rules live in OnboardWelcomeViewModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: OnboardingScreens.welcomeModel(root)

    readonly property color accent: "#FF4200"

    objectName: "onboardWelcomeScreen"
    focus: root.vm.desktopDefault
    Keys.onEscapePressed: root.vm.escapePressed()

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    // A tap that no control takes removes the field's focus, so the carousel comes back.
    MouseArea {
        id: backgroundTap

        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 16
        anchors.bottomMargin: 24
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            OstrelPressable {
                objectName: "welcome-back"
                visible: root.vm.desktopDefault
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                iconOnly: true
                onActivated: root.vm.back()
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.texts.back
                Accessible.onPressAction: root.vm.back()

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.ChevLeft
                    size: 18
                    color: root.accent
                }
            }

            OstrelWordmark { tone: root.vm.tone }

            Item { Layout.fillWidth: true }

            OstrelLabel {
                mono: true
                size: 9
                weight: 500
                letter: 0.18
                color: root.tokens.ink50
                text: root.vm.texts.privacyInfra
            }
        }

        // Carousel
        Item {
            id: carousel

            Layout.fillWidth: true
            // Ten parts of the free height to the gap's one, at most 480.
            Layout.fillHeight: !root.vm.compact
            Layout.preferredHeight: 480
            Layout.maximumHeight: root.vm.compact ? 0 : 480
            Layout.topMargin: 16
            visible: Layout.maximumHeight > 0
            clip: true

            Behavior on Layout.maximumHeight {
                NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
            }

            Repeater {
                model: 2

                delegate: Item {
                    id: slideItem

                    required property int index
                    readonly property bool active: root.vm.slide === index

                    width: carousel.width
                    height: carousel.height
                    opacity: active ? 1 : 0
                    x: active ? 0 : (index === 0 ? -0.24 : 0.24) * width
                    enabled: active

                    Behavior on opacity { NumberAnimation { duration: 550; easing.type: Easing.InOutQuad } }
                    Behavior on x { NumberAnimation { duration: 550; easing.type: Easing.InOutQuad } }

                    Loader {
                        anchors.fill: parent
                        sourceComponent: slideItem.index === 0 ? heroSlide : trustSlide
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.preferredHeight: 48; Layout.minimumHeight: 8 }

        // Dots
        Row {
            Layout.alignment: Qt.AlignHCenter
            visible: !root.vm.compact
            spacing: 6

            Repeater {
                model: 2

                delegate: OstrelPressable {
                    required property int index

                    width: dot.width
                    ringOutset: 2
                    iconOnly: true
                    onActivated: root.vm.selectSlide(index)
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.slides[index]
                    height: 44

                    Rectangle {
                        id: dot

                        anchors.verticalCenter: parent.verticalCenter
                        width: root.vm.slide === parent.index ? 18 : 6
                        height: 6
                        color: root.vm.slide === parent.index ? root.accent : root.tokens.hairline

                        Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                        Behavior on color { ColorAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                    }
                }
            }
        }

        // The panel
        Loader {
            Layout.fillWidth: !qrShown
            Layout.maximumWidth: qrShown ? 420 : -1
            Layout.preferredWidth: qrShown ? Math.min(420, root.width - 48) : -1
            Layout.alignment: Qt.AlignHCenter

            readonly property bool qrShown: root.vm.panel === "qr"

            sourceComponent: qrShown ? qrPanel : (root.vm.panel === "sent" ? sentCard : authBlock)
        }

        Item { visible: root.vm.panel === "qr"; Layout.fillHeight: true; Layout.preferredHeight: 48 }
    }

    Component {
        id: qrPanel

        DesktopQrSignIn { model: root.vm.qr }
    }

    Component {
        id: heroSlide

        Column {
            spacing: 14

            Text {
                width: parent.width
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                text: root.vm.hero.rich
                color: root.tokens.ink
                font: OstrelText.sans(40, -0.035, root.vm.hero.weight)
                lineHeight: 0.95
            }

            OstrelLabel {
                width: Math.min(parent.width, 320)
                wrapMode: Text.Wrap
                size: 13
                lineHeight: 1.5
                color: root.tokens.ink72
                text: root.vm.hero.subtitle
            }

            Item {
                width: parent.width
                height: 60

                OstrelRibbon {
                    anchors.centerIn: parent
                    width: 300
                    height: 60
                }
            }

            Item { width: 1; height: root.vm.hero.extraBottom }
        }
    }

    Component {
        id: trustSlide

        Flickable {
            contentHeight: trustColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: trustColumn

                width: parent.width
                spacing: 8

                Text {
                    width: parent.width
                    bottomPadding: 8
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    text: root.vm.trust.rich
                    color: root.tokens.ink
                    font: OstrelText.sans(32, -0.03, root.vm.trust.weight)
                    lineHeight: 0.98
                }

                Repeater {
                    model: root.vm.pillars

                    delegate: Rectangle {
                        required property var modelData

                        width: trustColumn.width
                        height: pillarText.implicitHeight + 24
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Rectangle {
                            id: number

                            x: 12
                            y: 12
                            width: 30
                            height: 30
                            color: root.accent

                            OstrelLabel {
                                anchors.centerIn: parent
                                mono: true
                                size: 11
                                color: "white"
                                text: modelData.number
                            }
                        }

                        Column {
                            id: pillarText

                            anchors.left: number.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            y: 12
                            spacing: 2

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 13
                                weight: 600
                                text: modelData.title
                            }

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 11
                                color: root.tokens.ink72
                                text: modelData.body
                            }
                        }
                    }
                }

                Item { width: 1; height: root.vm.trust.extraBottom }
            }
        }
    }

    Component {
        id: authBlock

        Column {
            spacing: 12

            Connections {
                target: root.vm
                function onFocusEmailRequested() { email.field.forceActiveFocus() }
            }

            OstrelInput {
                id: email

                objectName: "welcome-email"
                width: parent.width
                label: root.vm.texts.emailLabel
                placeholder: root.vm.texts.emailPlaceholder
                text: root.vm.emailText
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                enterKeyType: Qt.EnterKeyGo
                autocorrect: false
                onEdited: (text) => { root.vm.emailText = text }

                Binding {
                    target: root.vm
                    property: "emailFocused"
                    value: email.field ? email.field.activeFocus : false
                }
            }

            OstrelBtn {
                objectName: "welcome-send"
                tone: root.vm.tone
                trailingIcon: OstrelIconName.ChevRight
                label: root.vm.sendLabel
                disabled: !root.vm.canSend
                action: () => root.vm.sendMagicLink()
            }

            OstrelLabel {
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.danger
                text: root.vm.errorText
            }

            OstrelLink {
                objectName: "welcome-use-phone"
                visible: root.vm.desktopDefault
                text: root.vm.texts.usePhone
                color: root.accent
                onActivated: root.vm.usePhone()
            }

            OstrelPressable {
                objectName: "welcome-create-account"
                anchors.horizontalCenter: parent.horizontalCenter
                width: createRow.implicitWidth
                height: createRow.implicitHeight
                onActivated: root.vm.createAccount()

                Row {
                    id: createRow

                    Text {
                        text: root.vm.texts.newHere
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(10)
                    }

                    Text {
                        text: root.vm.texts.createAccount
                        textFormat: Text.PlainText
                        color: root.accent
                        font: OstrelText.mono(10, 0.14, 600)
                    }
                }
            }
        }
    }

    Component {
        id: sentCard

        Rectangle {
            implicitHeight: sent.implicitHeight + 32
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.ok

            Rectangle {
                id: badge

                x: 16
                y: 16
                width: 28
                height: 28
                color: root.tokens.ok

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Check
                    size: 16
                    color: "black"
                }
            }

            Column {
                id: sent

                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 16
                spacing: 10

                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 13
                    weight: 600
                    text: root.vm.texts.sentTitle
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    color: root.tokens.ink
                    font: OstrelText.sans(11)
                    lineHeight: 1.5
                    text: root.vm.sentBodyRich
                }

                OstrelBtn {
                    objectName: "welcome-paste"
                    tone: OstrelTone.Technical
                    label: root.vm.texts.paste
                    action: () => root.vm.pasteLoginLink()
                }

                OstrelLabel {
                    width: parent.width
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    size: 12
                    color: root.tokens.danger
                    text: root.vm.errorText
                }

                OstrelLink {
                    text: root.vm.texts.useDifferentEmail
                    color: root.accent
                    objectName: "welcome-different-email"
                    onActivated: root.vm.useDifferentEmail()
                }
            }
        }
    }
}
