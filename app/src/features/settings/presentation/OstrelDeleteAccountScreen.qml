import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/delete-account": what is erased and kept, the typed confirmation, then the
// scheduled page. Its rules live in DeleteAccountModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.deleteModel(root)

    objectName: "deleteAccountScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    // The form.
    Item {
        visible: !root.vm.scheduled
        anchors.fill: parent

        OstrelNavBar {
            id: bar

            width: parent.width
            showBack: true
            title: root.vm.texts.title
            onBack: root.vm.back()
        }

        Flickable {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: form.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: form

                x: 20
                y: 12
                width: parent.width - 40
                spacing: 0

                OstrelLabel {
                    width: parent.width
                    size: 14
                    lineHeight: 1.5
                    wrapMode: Text.Wrap
                    text: root.vm.texts.intro
                }

                Item { width: 1; height: 22 }
                DeletionHeading { text: root.vm.texts.erasedHeading }
                DeletionItemList { objectName: "delete-account-erased"; items: root.vm.erasedItems; erased: true }
                Item { width: 1; height: 22 }
                DeletionHeading { text: root.vm.texts.keptHeading }
                DeletionItemList { objectName: "delete-account-kept"; items: root.vm.keptItems; erased: false }
                Item { width: 1; height: 18 }

                Rectangle {
                    width: parent.width
                    height: renew.implicitHeight + 24
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.line

                    OstrelLabel {
                        id: renew

                        x: 12
                        y: 12
                        width: parent.width - 24
                        size: 13
                        wrapMode: Text.Wrap
                        text: root.vm.texts.renewNote
                    }
                }

                Item { width: 1; height: 20 }

                OstrelInput {
                    objectName: "delete-account-confirm"
                    width: parent.width
                    label: root.vm.texts.confirmLabel
                    placeholder: "DELETE"
                    autocorrect: false
                    enabled: !root.vm.busy
                    onEdited: (text) => { root.vm.confirmText = text }

                    Binding on text { value: root.vm.confirmText }
                }

                Item { width: 1; height: 16 }

                OstrelBtn {
                    objectName: "delete-account-button"
                    width: parent.width
                    label: root.vm.texts.deleteButton
                    variant: OstrelBtnVariant.Danger
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    action: root.vm.canDelete ? function() { root.vm.submit(root) } : null
                }
            }
        }
    }

    // The scheduled page.
    Column {
        objectName: "delete-account-scheduled"
        visible: root.vm.scheduled
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            mono: true
            size: 10
            letter: 0.18
            color: root.tokens.danger
            text: root.vm.texts.doneEyebrow
        }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 26
            weight: 700
            wrapMode: Text.Wrap
            text: root.vm.scheduledTitle
        }

        OstrelLabel {
            objectName: "delete-account-scheduled-body"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 13.5
            lineHeight: 1.55
            wrapMode: Text.Wrap
            text: root.vm.scheduledBody
        }

        Item { width: 1; height: 6 }

        OstrelBtn {
            objectName: "delete-account-done"
            width: parent.width
            label: root.vm.texts.done
            size: OstrelBtnSize.Lg
            tone: OstrelTone.Technical
            action: function() { root.vm.finish() }
        }
    }

    component DeletionHeading: OstrelLabel {
        bottomPadding: 8
        mono: true
        size: 9
        letter: 0.18
        color: root.tokens.ink50
    }

    component DeletionItemList: Rectangle {
        id: list

        property var items: []
        property bool erased: true

        width: parent ? parent.width : 0
        height: itemColumn.implicitHeight
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline

        Column {
            id: itemColumn

            width: parent.width

            Repeater {
                model: list.items

                delegate: Item {
                    required property var modelData
                    required property int index

                    width: itemColumn.width
                    height: texts.implicitHeight + 24

                    Rectangle {
                        visible: parent.index > 0
                        width: parent.width
                        height: 1
                        color: root.tokens.hairline
                    }

                    Item {
                        id: icon

                        x: 14
                        y: 14
                        width: 16
                        height: 16

                        OstrelIcon {
                            visible: list.erased
                            anchors.centerIn: parent
                            name: OstrelIconName.X
                            size: 14
                            color: root.tokens.danger
                        }

                        // The kept items' outlined document.
                        Rectangle {
                            visible: !list.erased
                            anchors.centerIn: parent
                            width: 11
                            height: 14
                            color: "transparent"
                            border.width: 1.4
                            border.color: root.tokens.ink50

                            Column {
                                x: 2.5
                                y: 4
                                spacing: 2.5

                                Repeater {
                                    model: 3
                                    delegate: Rectangle { width: 6; height: 1; color: root.tokens.ink50 }
                                }
                            }
                        }
                    }

                    Column {
                        id: texts

                        anchors.left: icon.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        y: 12
                        spacing: 2

                        OstrelLabel {
                            width: parent.width
                            size: 13.5
                            weight: 500
                            wrapMode: Text.Wrap
                            text: modelData.title
                        }

                        OstrelLabel {
                            visible: modelData.detail.length > 0
                            width: parent.width
                            size: 11.5
                            lineHeight: 1.4
                            wrapMode: Text.Wrap
                            color: root.tokens.ink50
                            text: modelData.detail
                        }
                    }
                }
            }
        }
    }
}
