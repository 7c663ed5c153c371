import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim

// "/esim/owned/<iccid>/install[?qr=1]": the hero, "You're installing …", the tips, "Install
// eSIM now" and the manual way by QR code. Its rules live in EsimInstallModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    property var install: null

    objectName: "esimInstallScreen"

    onPageChanged: {
        if (!root.vm && root.page) {
            root.vm = EsimScreens.ownedModel(String(root.page.arguments.iccid), root)
            root.loaded()
        }
    }

    function loaded() {
        if (!root.install && root.vm.view === "body") {
            root.install = root.vm.installModel(root.page.arguments.showQr === true, root)
            Qt.callLater(function() { if (root.install) root.install.shown() })
        }
    }

    function openManual() {
        const sheet = root.vm.manualSheetModel(root)
        if (sheet)
            OstrelDialogs.show(root, manualSheet, { model: sheet, share: root.vm.shareModel(sheet, root) })
    }

    Connections {
        target: root.vm
        function onChanged() { root.loaded() }
        function onToast(kind, message) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "error" ? OstrelToastKind.Error : OstrelToastKind.Success })
        }
    }

    Connections {
        target: root.install
        function onManualSheetRequested() { root.openManual() }
    }

    Component {
        id: manualSheet

        Item {
            property var model
            property var share
            property var dialog: null

            implicitWidth: 400
            implicitHeight: sheetView.implicitHeight

            EsimManualInstallSheet {
                id: sheetView
                width: parent.width
                model: parent.model
                share: parent.share
                onCloseRequested: if (parent.dialog) parent.dialog.close()
            }
        }
    }

    OstrelNavBar {
        id: bar
        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    Rectangle {
        objectName: "esim-install-loading"
        visible: root.vm !== null && root.vm.view === "loading"
        anchors.top: bar.bottom
        x: 20
        width: parent.width - 40
        height: 120
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        OstrelSpinner { anchors.centerIn: parent; width: 22; height: 22 }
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

    Flickable {
        visible: root.install !== null
        anchors.top: bar.bottom
        anchors.bottom: home.top
        width: parent.width
        contentHeight: body.implicitHeight + 24
        clip: true

        Column {
            id: body

            x: 20
            width: parent.width - 40
            spacing: 16

            Rectangle {
                objectName: "esim-install-hero"
                width: parent.width
                height: 140
                radius: 14
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Rectangle {
                    anchors.centerIn: parent
                    width: 64
                    height: 64
                    radius: 16
                    color: "transparent"
                    border.width: 1.5
                    border.color: root.tokens.accent
                    OstrelIcon { anchors.centerIn: parent; name: OstrelIconName.Sim; size: 30; color: root.tokens.accent }
                }
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.install ? root.install.title : ""
                textFormat: Text.PlainText
                color: root.tokens.ink
                font: OstrelText.sans(20, -0.02, 700)
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.install ? root.install.subtitle : ""
                textFormat: Text.PlainText
                color: root.tokens.ink72
                font: OstrelText.sans(13)
            }

            Repeater {
                model: root.install ? root.install.tips : []

                Row {
                    required property var modelData
                    width: body.width
                    spacing: 10

                    OstrelIcon { name: OstrelIconName.Check; size: 14; color: root.tokens.ok }

                    Column {
                        width: parent.width - 24
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: modelData.title !== undefined ? modelData.title : modelData
                            textFormat: Text.PlainText
                            color: root.tokens.ink
                            font: OstrelText.sans(13, -0.01, 600)
                        }
                        Text {
                            visible: modelData.body !== undefined
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: modelData.body !== undefined ? modelData.body : ""
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: OstrelText.sans(12)
                        }
                    }
                }
            }

            OstrelBtn {
                objectName: "esim-install-now"
                label: root.install ? root.install.installLabel : ""
                disabled: root.install !== null && root.install.busy
                action: function() { root.install.install() }
            }

            Text {
                objectName: "esim-install-manual"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.install ? root.install.manualLabel : ""
                textFormat: Text.PlainText
                color: root.tokens.accent
                font: OstrelText.sans(13, -0.01, 600)

                OstrelPressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    ringOutset: 0
                    onActivated: root.install.openManual()
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: home
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
