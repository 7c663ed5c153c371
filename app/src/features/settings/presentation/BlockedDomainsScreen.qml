import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/vpn-blocklist": the blocked destinations and the switch that syncs them with the
// account. Its rules live in BlockedDomainsModel; the combine dialog is below.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.blockedDomainsModel(root)

    objectName: "blockedDomainsScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onMergeAsked(local, cloud) {
            OstrelDialogs.show(root, mergeDialog, { local: local, cloud: cloud }, function(answer) {
                root.vm.answerMerge(answer === undefined || answer === null ? "" : answer)
            })
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
    }

    ListView {
        id: list

        objectName: "blocklist.list"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        topMargin: 8
        bottomMargin: 24
        clip: true
        model: root.vm.rows

        header: Column {
            id: column

            x: 20
            width: list.width - 40
            spacing: 0

            Rectangle {
                width: parent.width
                height: syncTexts.implicitHeight + 28
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    id: syncTexts

                    x: 14
                    y: 14
                    width: parent.width - 90
                    spacing: 3

                    OstrelLabel {
                        width: parent.width
                        size: 15
                        weight: 500
                        text: root.vm.texts.syncToggle
                    }

                    OstrelLabel {
                        width: parent.width
                        size: 12
                        wrapMode: Text.Wrap
                        color: root.tokens.ink50
                        text: root.vm.texts.syncDisclosure
                    }
                }

                OstrelToggle {
                    objectName: "blocklist.sync"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    value: root.vm.syncEnabled
                    semanticLabel: root.vm.texts.syncToggle
                    action: root.vm.busy ? null : (next) => root.vm.setSync(next, root)
                }
            }

            Item { width: 1; height: 10 }

            OstrelLabel {
                objectName: "blocklist.status"
                width: parent.width
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.vm.status
            }

            Item { width: 1; height: 14 }

            OstrelLabel {
                objectName: "blocklist.empty"
                visible: root.vm.rows.count === 0
                width: parent.width
                topPadding: 24
                bottomPadding: 24
                size: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: root.tokens.ink50
                text: root.vm.texts.empty
            }
        }

        delegate: Item {
            id: entry

            required property string domain

            x: 20
            width: list.width - 40
            height: 50

            Rectangle {
                width: parent.width
                height: 44
                color: root.tokens.surface2
                border.width: 1
                border.color: root.tokens.hairline

                Text {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - unblock.width - 36
                    text: entry.domain
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: root.tokens.ink
                    font: OstrelText.mono(13, 0.14)
                }

                OstrelBtn {
                    id: unblock

                    objectName: "blocklist.unblock." + entry.domain
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    label: root.vm.texts.unblock
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Sm
                    fullWidth: false
                    disabled: root.vm.busy
                    action: function() { root.vm.unblock(entry.domain, root) }
                }
            }
        }

        footer: Column {
            x: 20
            width: list.width - 40

            Item { width: 1; height: 10 }

            OstrelLabel {
                objectName: "blocklist.count"
                width: parent.width
                mono: true
                size: 10
                horizontalAlignment: Text.AlignHCenter
                color: root.tokens.ink30
                text: root.vm.count
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Component {
        id: mergeDialog

        OstrelDialog {
            id: merge

            property int local: 0
            property int cloud: 0

            objectName: "blocklist.mergeDialog"
            title: root.vm.texts.mergeTitle
            message: root.vm.mergeBody(merge.local, merge.cloud)

            OstrelDialogAction {
                label: root.vm.texts.cancel
                action: function() { merge.dialog.close("") }
            }
            OstrelDialogAction {
                objectName: "blocklist.useCloud"
                label: root.vm.texts.useCloud
                action: function() {
                    OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.useCloud,
                                          root.vm.useCloudConfirm(merge.local), { destructive: true },
                                          function(confirmed) { if (confirmed) merge.dialog.close("account") })
                }
            }
            OstrelDialogAction {
                objectName: "blocklist.merge"
                primary: true
                label: root.vm.texts.merge
                action: function() { merge.dialog.close("merge") }
            }
        }
    }
}
