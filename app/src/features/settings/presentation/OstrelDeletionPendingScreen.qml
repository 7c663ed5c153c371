import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/account/deletion-pending": the days left and the erase date, Cancel deletion and Sign
// out. Its rules live in DeletionPendingModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.pendingModel(root)

    objectName: "deletionPendingScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Column {
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        OstrelWordmark {
            anchors.horizontalCenter: parent.horizontalCenter
            tone: OstrelTone.Technical
        }

        OstrelLabel {
            objectName: "deletion-pending-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 22
            weight: 600
            wrapMode: Text.Wrap
            text: root.vm.title
        }

        OstrelLabel {
            objectName: "deletion-pending-body"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 14
            lineHeight: 1.5
            wrapMode: Text.Wrap
            text: root.vm.body
        }

        Item { width: 1; height: 4 }

        OstrelBtn {
            objectName: "deletion-pending-cancel"
            width: parent.width
            label: root.vm.texts.cancel
            size: OstrelBtnSize.Lg
            tone: OstrelTone.Technical
            action: root.vm.busy ? null : function() { root.vm.cancel(root) }
        }

        OstrelBtn {
            objectName: "deletion-pending-sign-out"
            width: parent.width
            label: root.vm.texts.signOut
            variant: OstrelBtnVariant.Secondary
            size: OstrelBtnSize.Lg
            tone: OstrelTone.Technical
            action: root.vm.busy ? null : function() { root.vm.signOut() }
        }
    }
}
