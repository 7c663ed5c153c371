import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/notifications": a switch per group of push notifications. Its rules live in
// NotificationsScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.notificationsModel(root)

    objectName: "notificationsScreen"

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

        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 24
            clip: true

            Column {
                id: column

                x: 20
                y: 8
                width: parent.width - 40
                spacing: 0

                OstrelLabel {
                    width: parent.width
                    size: 13
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                    color: root.tokens.ink72
                    text: root.vm.texts.intro
                }

                Item {
                    width: parent.width
                    height: caption.implicitHeight + 26

                    Text {
                        id: caption

                        y: 18
                        text: root.vm.texts.pushHeader.toUpperCase()
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(9, 0.18)
                    }
                }

                OstrelCard {
                    Repeater {
                        model: root.vm.rows

                        Item {
                            id: row

                            required property var modelData
                            required property int index

                            objectName: "notifications.row." + modelData.category
                            width: parent ? parent.width : 0
                            height: Math.max(64, rowTexts.implicitHeight + 24)

                            Rectangle {
                                id: tile

                                x: 14
                                y: 14
                                width: 32
                                height: 32
                                radius: 4
                                color: root.tokens.surface2

                                OstrelIcon {
                                    anchors.centerIn: parent
                                    name: row.modelData.icon
                                    size: 16
                                    color: root.tokens.ink
                                }
                            }

                            Column {
                                id: rowTexts

                                anchors.left: tile.right
                                anchors.leftMargin: 12
                                anchors.right: toggle.left
                                anchors.rightMargin: 10
                                y: 12
                                spacing: 3

                                OstrelLabel {
                                    width: parent.width
                                    size: 14
                                    weight: 500
                                    text: row.modelData.title
                                }

                                OstrelLabel {
                                    width: parent.width
                                    size: 12
                                    wrapMode: Text.Wrap
                                    color: root.tokens.ink50
                                    text: row.modelData.subtitle
                                }

                                OstrelChip {
                                    visible: row.modelData.locked
                                    label: root.vm.texts.alwaysOn
                                    chipColor: root.tokens.ok
                                }
                            }

                            OstrelToggle {
                                id: toggle

                                objectName: "notifications.toggle." + row.modelData.category
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                value: row.modelData.value
                                semanticLabel: row.modelData.title
                                action: row.modelData.locked ? null : (next) => root.vm.setEnabled(row.modelData.category, next)
                            }

                            Rectangle {
                                visible: row.index < root.vm.rows.length - 1
                                anchors.bottom: parent.bottom
                                x: 14
                                width: parent.width - 14
                                height: 1
                                color: root.tokens.hairline
                            }
                        }
                    }
                }

                Item { width: 1; height: 12 }

                OstrelLabel {
                    objectName: "notifications.errorText"
                    visible: root.vm.errorView === "text"
                    width: parent.width
                    size: 12
                    wrapMode: Text.Wrap
                    color: root.tokens.danger
                    text: root.vm.errorText
                }

                OstrelFriendlyError {
                    objectName: "notifications.error"
                    visible: root.vm.errorView === "friendly"
                    width: parent.width
                    model: root.vm.error
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
