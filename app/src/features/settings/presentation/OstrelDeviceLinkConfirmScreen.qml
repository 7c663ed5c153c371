import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/devices/link/confirm?code=": the look-up, the approval and its outcome. Its
// rules live in DeviceLinkConfirmModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "deviceLinkConfirmScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = SettingsScreens.linkConfirmModel(String(root.page.arguments.code || ""), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.texts.title : ""
        onBack: if (root.vm) root.vm.leave()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            visible: root.vm !== null
            x: 20
            y: 24
            width: parent.width - 40
            spacing: 0

            OstrelLabel {
                objectName: "devices.link.confirm.title"
                width: parent.width
                size: 24
                weight: 700
                letter: -0.02
                wrapMode: Text.Wrap
                text: root.vm ? root.vm.title : ""
            }

            Item { width: 1; height: 10 }

            OstrelLabel {
                objectName: "devices.link.confirm.body"
                width: parent.width
                size: 14
                lineHeight: 1.5
                wrapMode: Text.Wrap
                color: root.vm && root.vm.phase === "failed" ? root.tokens.danger : root.tokens.ink72
                text: root.vm ? root.vm.body : ""
            }

            Item { width: 1; height: 24 }

            Column {
                visible: root.vm && (root.vm.phase === "ready" || root.vm.phase === "approving")
                width: parent.width
                spacing: 10

                OstrelBtn {
                    objectName: "devices.link.approve"
                    width: parent.width
                    label: root.vm ? root.vm.texts.approve : ""
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    action: root.vm && root.vm.phase === "ready" ? function() { root.vm.approve() } : null
                }

                OstrelBtn {
                    objectName: "devices.link.cancel"
                    width: parent.width
                    label: root.vm ? root.vm.texts.cancel : ""
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    action: root.vm && root.vm.phase === "ready" ? function() { root.vm.leave() } : null
                }
            }

            OstrelBtn {
                objectName: "devices.link.done"
                visible: root.vm && root.vm.phase === "done"
                width: parent.width
                label: root.vm ? root.vm.texts.done : ""
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                action: function() { root.vm.toDevices() }
            }

            OstrelBtn {
                objectName: "devices.link.manage"
                visible: root.vm && root.vm.phase === "failed" && root.vm.failedAction === "manage"
                width: parent.width
                label: root.vm ? root.vm.texts.manage : ""
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                action: function() { root.vm.toDevices() }
            }

            OstrelBtn {
                objectName: "devices.link.retry"
                visible: root.vm && root.vm.phase === "failed" && root.vm.failedAction === "retry"
                width: parent.width
                label: root.vm ? root.vm.texts.retry : ""
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                action: function() { root.vm.retry() }
            }

            OstrelBtn {
                objectName: "devices.link.close"
                visible: root.vm && root.vm.phase === "failed" && root.vm.failedAction === "close"
                width: parent.width
                label: root.vm ? root.vm.texts.close : ""
                variant: OstrelBtnVariant.Ghost
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                action: function() { root.vm.leave() }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
