import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/owned/<iccid>/guide": the setup guide of one owned eSIM. Its rules live in EsimGuideModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    property var guide: null

    objectName: "esimGuideScreen"

    onPageChanged: {
        if (!root.vm && root.page) {
            root.vm = EsimScreens.ownedModel(String(root.page.arguments.iccid), root)
            root.loaded()
        }
    }

    function loaded() {
        if (!root.guide && root.vm.view === "body")
            root.guide = root.vm.guideModel(root)
    }

    Connections {
        target: root.vm
        function onChanged() { root.loaded() }
        function onToast(kind, message) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "error" ? OstrelToastKind.Error : OstrelToastKind.Success })
        }
    }

    OstrelNavBar {
        id: bar
        width: parent.width
        showBack: true
        title: root.vm ? root.vm.title : ""
        onBack: root.vm.back()
    }

    EsimNoticeCard {
        visible: root.vm !== null && root.vm.view === "error"
        anchors.top: bar.bottom
        x: 20
        width: parent.width - 40
        card: root.vm ? root.vm.errorCard : ({})
        onRetry: root.vm.refresh()
        onBack: root.vm.back()
    }

    OstrelSpinner {
        visible: root.vm !== null && root.vm.view === "loading"
        anchors.centerIn: parent
        width: 22
        height: 22
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: home.top
        width: parent.width
        contentHeight: guideBody.item ? guideBody.item.implicitHeight : 0
        clip: true

        Loader {
            id: guideBody
            width: parent.width
            active: root.guide !== null
            sourceComponent: EsimGuideBody {
                width: guideBody.width
                model: root.guide
            }
        }
    }

    OstrelHomeIndicator {
        id: home
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
