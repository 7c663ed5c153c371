import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim
import "qrc:/ostrel/offline"

// "/esim": the wordmark and title, the offline banner, the two tabs (my eSIMs, marketplace)
// and the tab's content. Its rules live in EsimScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: EsimScreens.screenModel(root)

    objectName: "esimScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "error" ? OstrelToastKind.Error : OstrelToastKind.Info })
        }
        function onUnsupportedNotice(title, body, ok) {
            OstrelDialogs.show(root, notice, { title: title, message: body, okLabel: ok })
        }
    }

    Component {
        id: notice

        OstrelDialog {
            id: noticeDialog
            property string okLabel
            objectName: "esim-unsupported-notice"

            OstrelDialogAction {
                primary: true
                label: noticeDialog.okLabel
                action: function() { noticeDialog.dialog.close() }
            }
        }
    }

    Column {
        id: header

        x: 20
        y: 12
        width: parent.width - 40
        spacing: 10

        OstrelWordmark {}

        Text {
            text: root.vm.title
            textFormat: Text.PlainText
            color: root.tokens.ink
            font: OstrelText.sans(28, -0.02, 700)
        }

        OfflineSnapshotBanner {
            banner: root.vm.banner
            inkColor: root.tokens.ink
        }

        Row {
            width: parent.width

            Repeater {
                model: [{ tab: "mine", label: root.vm.mineLabel }, { tab: "market", label: root.vm.marketLabel }]

                Item {
                    required property var modelData
                    readonly property bool current: root.vm.tab === modelData.tab

                    objectName: "esim-tab-" + modelData.tab
                    width: header.width / 2
                    height: 40
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.onPressAction: root.vm.selectTab(modelData.tab)

                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        textFormat: Text.PlainText
                        color: current ? root.tokens.ink : root.tokens.ink50
                        font: OstrelText.mono(11, 0.12, current ? 600 : 400)
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: current ? 2 : 1
                        color: current ? root.tokens.accent : root.tokens.hairline
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.selectTab(modelData.tab)
                    }
                }
            }
        }
    }

    Item {
        id: body

        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width

        EsimMineTab {
            anchors.fill: parent
            visible: root.vm.tab === "mine"
            vm: root.vm
        }

        EsimMarketTab {
            anchors.fill: parent
            visible: root.vm.tab === "market"
            vm: root.vm
        }
    }
}
