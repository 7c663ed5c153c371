import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Mail

// "/mail/new": a random or custom alias, checked as it is typed. Its rules live in
// MailNewAliasModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: MailScreens.newAliasModel(root)

    objectName: "mailNewAliasScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentHeight: form.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form

            x: 16
            width: parent.width - 32

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 28
                weight: 700
                text: root.vm.texts.title
            }

            OstrelLabel {
                width: parent.width
                topPadding: 6
                wrapMode: Text.Wrap
                size: 12.5
                color: root.tokens.ink50
                text: root.vm.texts.intro
            }

            MailLabel {
                caption: root.vm.texts.typeHeader
                gap: 22
            }

            Row {
                width: parent.width
                spacing: 10

                Repeater {
                    model: [
                        { key: "alias-type-random", title: root.vm.texts.random, sub: root.vm.texts.randomSub, custom: false },
                        { key: "alias-type-custom", title: root.vm.texts.custom, sub: root.vm.texts.customSub, custom: true }
                    ]

                    delegate: Rectangle {
                        id: kind

                        required property var modelData
                        readonly property bool selected: root.vm.custom === modelData.custom

                        objectName: modelData.key
                        width: (form.width - 10) / 2
                        height: kindText.implicitHeight + 24
                        color: root.tokens.surface
                        border.width: 1
                        border.color: selected ? root.tokens.accent : root.tokens.hairline
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title
                        Accessible.checkable: true
                        Accessible.checked: selected
                        Accessible.onPressAction: root.vm.custom = modelData.custom

                        Column {
                            id: kindText

                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 3

                            OstrelLabel {
                                width: parent.width
                                size: 14
                                weight: 600
                                text: kind.modelData.title
                            }

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 11.5
                                color: root.tokens.ink50
                                text: kind.modelData.sub
                            }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.custom = kind.modelData.custom
                        }
                    }
                }
            }

            Column {
                visible: root.vm.custom
                width: parent.width

                MailLabel {
                    caption: root.vm.texts.nameHeader
                    gap: 18
                }

                OstrelInput {
                    objectName: "alias-name"
                    width: parent.width
                    placeholder: root.vm.texts.namePlaceholder
                    autocorrect: false
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    suffix: root.vm.domainSuffix
                    error: root.vm.nameError
                    onEdited: (text) => { root.vm.name = text }

                    Binding on text { value: root.vm.name }
                }
            }

            MailLabel {
                caption: root.vm.texts.labelHeader
                gap: 18
            }

            OstrelInput {
                objectName: "alias-label"
                width: parent.width
                placeholder: root.vm.texts.labelPlaceholder
                onEdited: (text) => { root.vm.label = text }

                Binding on text { value: root.vm.label }
            }

            MailLabel {
                caption: root.vm.texts.previewHeader
                gap: 18
            }

            Rectangle {
                objectName: "alias-preview"
                width: parent.width
                height: preview.implicitHeight + 24
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                OstrelIcon {
                    x: 12
                    y: 14
                    name: OstrelIconName.Mask
                    size: 18
                    color: root.tokens.accent
                }

                Column {
                    id: preview

                    x: 42
                    y: 12
                    width: parent.width - 54
                    spacing: 3

                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        size: 14
                        weight: 600
                        text: root.vm.previewTitle
                    }

                    OstrelLabel {
                        objectName: "alias-preview-address"
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        mono: true
                        size: 10.5
                        color: root.tokens.ink50
                        text: root.vm.previewLine
                    }

                    OstrelLabel {
                        visible: !root.vm.custom
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 11.5
                        color: root.tokens.ink50
                        text: root.vm.texts.randomExample
                    }
                }
            }

            OstrelLabel {
                objectName: "alias-used"
                visible: root.vm.usedShown
                width: parent.width
                topPadding: 10
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm.usedLine
            }

            OstrelLabel {
                objectName: "alias-at-limit"
                visible: root.vm.atLimit
                width: parent.width
                topPadding: 8
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.danger
                text: root.vm.atLimitNote
            }

            Column {
                objectName: "alias-server-error"
                visible: root.vm.error.shown
                width: parent.width
                topPadding: 10

                OstrelLabel {
                    visible: !root.vm.error.panel
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 12
                    color: root.tokens.danger
                    text: root.vm.error.text
                }

                OstrelFriendlyError {
                    visible: root.vm.error.panel
                    width: parent.width
                    technicalText: root.vm.error.technical
                    kind: root.vm.error.kind
                }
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
            implicitHeight: 74
            color: root.tokens.bg

            Rectangle {
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            OstrelBtn {
                objectName: "alias-create"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32
                label: root.vm.texts.create
                disabled: !root.vm.createEnabled
                action: () => root.vm.create()
            }
        }
    }
}
