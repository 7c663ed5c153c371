import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Auth

// "/login/verify?token=…": exchanges the sign-in link's token for a session. Its rules live in
// MagicLinkVerifyViewModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "magicLinkVerifyScreen"
    color: root.tokens.surface

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AuthScreens.verifyModel(root.page.arguments.token || "", root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Column {
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        visible: root.vm !== null

        OstrelSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.vm && root.vm.showsProgress
            width: 32
            height: 32
            strokeWidth: 2
        }

        // A circled check for success, a circled "!" for failure.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.vm && (root.vm.stage === "success" || root.vm.stage === "failure")
            width: 48
            height: 48
            radius: 24
            color: "transparent"
            border.width: 2.5
            border.color: root.vm && root.vm.stage === "failure" ? root.tokens.danger : root.tokens.ok

            OstrelIcon {
                anchors.centerIn: parent
                visible: root.vm && root.vm.stage === "success"
                name: OstrelIconName.Check
                size: 26
                color: root.tokens.ok
            }

            OstrelLabel {
                anchors.centerIn: parent
                visible: root.vm && root.vm.stage === "failure"
                text: "!"
                size: 24
                weight: 700
                color: root.tokens.danger
            }
        }

        OstrelLabel {
            objectName: "verifyStatus"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 16
            weight: 500
            text: root.vm ? root.vm.statusText : ""
        }

        Column {
            width: parent.width
            spacing: 12
            visible: root.vm && root.vm.stage === "failure"

            OstrelLabel {
                objectName: "verifyFailedTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 18
                weight: 600
                text: root.vm ? root.vm.failedTitle : ""
            }

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink72
                text: root.vm ? root.vm.failedBody : ""
            }

            OstrelBtn {
                objectName: "verifyBackToSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                fullWidth: false
                size: OstrelBtnSize.Md
                tone: OstrelTone.Technical
                label: root.vm ? root.vm.backToSignInLabel : ""
                action: () => root.vm.backToSignIn()
            }
        }
    }
}
