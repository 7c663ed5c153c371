import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Esim
import "qrc:/ostrel/offline"

// "/esim/owned/<iccid>": one owned eSIM: notices, plan card, actions, about rows, label
// editor, usage and the refund entry; a card when it cannot be loaded. Its rules live in
// EsimOwnedDetailModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    // A card with a spinner while something loads.
    component LoadingCard: Rectangle {
        height: 120
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline

        OstrelSpinner { anchors.centerIn: parent; width: 22; height: 22 }
    }

    objectName: "esimLiveDetailScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = EsimScreens.ownedModel(String(root.page.arguments.iccid), root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(kind, message) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "error" ? OstrelToastKind.Error : kind === "info" ? OstrelToastKind.Info : OstrelToastKind.Success })
        }
        function onPlanDetailsRequested() {
            OstrelDialogs.showScrollSheet(root, rowsSheet, { title: root.vm.texts.detailsTitle, rows: root.vm.planDetailsRows(),
                                                  copyRow: "APN", copyLabel: root.vm.texts.copy, closeLabel: root.vm.texts.close,
                                                  onCopy: function() { root.vm.copyApn() } })
        }
    }

    Component {
        id: rowsSheet
        EsimRowsSheet {}
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm ? root.vm.title : ""
        onBack: root.vm.back()
        trailing: root.vm && root.vm.view === "body" ? info : null
    }

    Component {
        id: info

        Item {
            objectName: "esim-info-button"
            width: 44
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: root.vm.texts.info

            Rectangle {
                anchors.centerIn: parent
                width: 22
                height: 22
                radius: 11
                color: "transparent"
                border.width: 1.5
                border.color: root.tokens.accent

                Text {
                    anchors.centerIn: parent
                    text: "i"
                    textFormat: Text.PlainText
                    color: root.tokens.accent
                    font: OstrelText.sans(13, 0, 700)
                }
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: OstrelDialogs.showScrollSheet(root, rowsSheet, { title: root.vm.texts.summaryTitle, rows: root.vm.summaryRows(),
                                                                 copyRow: "ICCID", copyLabel: root.vm.texts.copy,
                                                                 closeLabel: root.vm.texts.close,
                                                                 onCopy: function() { root.vm.copyIccid() } })
            }
        }
    }

    OstrelRefreshList {
        id: list

        objectName: "esim-owned-list"
        anchors.top: bar.bottom
        anchors.bottom: home.top
        width: parent.width
        contentHeight: column.implicitHeight + 24
        onRefreshRequested: root.vm.refresh()

        Column {
            id: column

            x: 20
            y: 8
            width: list.width - 40
            spacing: 12

            LoadingCard {
                objectName: "esim-owned-loading"
                visible: root.vm !== null && root.vm.view === "loading"
                width: parent.width
            }

            EsimNoticeCard {
                visible: root.vm !== null && root.vm.view === "error"
                width: parent.width
                card: root.vm ? root.vm.errorCard : ({})
                onRetry: root.vm.refresh()
                onBack: root.vm.back()
            }

            Column {
                visible: root.vm !== null && root.vm.view === "body"
                width: parent.width
                spacing: 12

                Loader {
                    width: parent.width
                    active: root.vm !== null
                    sourceComponent: OfflineSnapshotBanner {
                        banner: root.vm.banner
                        inkColor: root.tokens.ink
                    }
                }

                Rectangle {
                    objectName: "esim-owned-not-installed"
                    visible: root.vm !== null && root.vm.notInstalled
                    width: parent.width
                    height: 56
                    radius: 10
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.accent

                    Text {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.vm ? root.vm.texts.notInstalled : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink
                        font: OstrelText.sans(13, -0.01, 600)
                    }

                    OstrelBtn {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        fullWidth: false
                        size: OstrelBtnSize.Sm
                        label: root.vm ? root.vm.texts.installNow : ""
                        disabled: root.vm !== null && root.vm.offline
                        action: function() { root.vm.install() }
                    }
                }

                Text {
                    visible: root.vm !== null && root.vm.refunded
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.texts.refundedNote : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink72
                    font: OstrelText.sans(12)
                }

                Rectangle {
                    objectName: "esim-owned-plan-card"
                    width: parent.width
                    height: planColumn.implicitHeight + 28
                    radius: 12
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: planColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 10

                        Item {
                            width: parent.width
                            height: 18

                            EsimFlag {
                                id: ownedFlag
                                fromEsim: true
                                countries: root.vm && root.vm.esim.countries ? root.vm.esim.countries : []
                                esimCountry: root.vm && root.vm.esim.country ? root.vm.esim.country : ""
                                esimRegion: root.vm && root.vm.esim.region ? root.vm.esim.region : ""
                                width: 18
                                height: 13
                                radius: 2
                                anchors.verticalCenter: parent.verticalCenter
                            }

                            Text {
                                x: 26
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.vm && root.vm.planCard.title ? root.vm.planCard.title : ""
                                textFormat: Text.PlainText
                                color: root.tokens.ink
                                font: OstrelText.sans(13, -0.01, 600)
                            }

                            Text {
                                objectName: "esim-owned-tag"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.vm && root.vm.planCard.tag ? root.vm.planCard.tag : ""
                                textFormat: Text.PlainText
                                color: !root.vm ? root.tokens.ink50 : root.vm.planCard.tagTone === "accent" ? root.tokens.accent
                                       : root.vm.planCard.tagTone === "ok" ? root.tokens.ok : root.tokens.ink50
                                font: OstrelText.mono(10, 0.12, 600)
                            }
                        }

                        Row {
                            spacing: 6

                            Text {
                                id: figure
                                objectName: "esim-owned-figure"
                                text: root.vm && root.vm.planCard.figure ? root.vm.planCard.figure : ""
                                textFormat: Text.PlainText
                                color: root.tokens.ink
                                font: OstrelText.mono(34, -0.02, 700)
                            }

                            Text {
                                anchors.baseline: figure.baseline
                                text: root.vm && root.vm.planCard.unit ? root.vm.planCard.unit : ""
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.sans(13)
                            }
                        }

                        Rectangle {
                            visible: root.vm !== null && root.vm.planCard.fraction >= 0
                            width: parent.width
                            height: 4
                            radius: 2
                            color: root.tokens.surface2

                            Rectangle {
                                width: parent.width * Math.max(0, root.vm ? root.vm.planCard.fraction : 0)
                                height: parent.height
                                radius: 2
                                color: root.tokens.accent
                            }
                        }

                        Text {
                            visible: text.length > 0
                            text: root.vm && root.vm.planCard.validity ? root.vm.planCard.validity : ""
                            textFormat: Text.PlainText
                            color: root.tokens.ink72
                            font: OstrelText.sans(12)
                        }

                        Item {
                            objectName: "esim-manage-order-copy"
                            visible: root.vm !== null && (root.vm.planCard.order || "").length > 0
                            width: parent.width
                            height: visible ? 24 : 0

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.vm && root.vm.planCard.orderLabel ? root.vm.planCard.orderLabel : ""
                                textFormat: Text.PlainText
                                color: root.tokens.ink50
                                font: OstrelText.sans(12)
                            }

                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Text {
                                    text: root.vm && root.vm.planCard.order ? root.vm.planCard.order : ""
                                    textFormat: Text.PlainText
                                    color: root.tokens.ink
                                    font: OstrelText.mono(12, 0.04)
                                }
                                OstrelIcon { name: OstrelIconName.Copy; size: 14; color: root.tokens.ink50 }
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.copyOrder()
                            }
                        }
                    }
                }

                Row {
                    width: parent.width
                    spacing: 8

                    OstrelBtn {
                        objectName: "esim-owned-topup"
                        visible: root.vm !== null && root.vm.topUpShown
                        fullWidth: false
                        width: (parent.width - 8) / 2
                        variant: OstrelBtnVariant.Outline
                        label: root.vm ? root.vm.texts.topUp : ""
                        disabled: root.vm !== null && (root.vm.notInstalled || root.vm.offline)
                        action: function() { root.vm.topUp() }
                    }

                    OstrelBtn {
                        objectName: "esim-owned-help"
                        fullWidth: false
                        width: root.vm !== null && root.vm.topUpShown ? (parent.width - 8) / 2 : parent.width
                        variant: OstrelBtnVariant.Secondary
                        label: root.vm ? root.vm.texts.getHelp : ""
                        action: function() { root.vm.getHelp() }
                    }
                }

                Text {
                    visible: root.vm !== null && root.vm.topUpShown && root.vm.notInstalled
                    text: root.vm ? root.vm.texts.installFirst : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.sans(12)
                }

                EsimKycCard {
                    visible: root.vm !== null && root.vm.kycCard.title !== undefined
                    width: parent.width
                    card: root.vm ? root.vm.kycCard : ({})
                    onOpen: root.vm.openKyc()
                }

                Item { width: 1; height: 8 }

                Text {
                    text: root.vm ? root.vm.texts.about : ""
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(10, 0.14)
                }

                Rectangle {
                    width: parent.width
                    height: about.implicitHeight
                    radius: 12
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: about
                        width: parent.width

                        Repeater {
                            model: root.vm ? root.vm.aboutRows : []

                            Item {
                                required property var modelData
                                required property int index

                                objectName: "esim-about-" + modelData.key
                                width: about.width
                                height: 56

                                Column {
                                    x: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text { text: modelData.title; textFormat: Text.PlainText; color: root.tokens.ink; font: OstrelText.sans(14, -0.01, 600) }
                                    Text { text: modelData.subtitle; textFormat: Text.PlainText; color: root.tokens.ink50; font: OstrelText.sans(12) }
                                }

                                OstrelIcon {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: OstrelIconName.ChevRight
                                    size: 16
                                    color: root.tokens.ink50
                                }

                                Rectangle {
                                    visible: index < 2
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: root.tokens.hairline
                                }

                                OstrelPressable {
                                    anchors.fill: parent
                                    onActivated: root.vm.openAbout(modelData.key)
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 8 }

                Column {
                    visible: root.vm !== null && root.vm.labelEditor !== null
                    width: parent.width
                    spacing: 8

                    OstrelInput {
                        objectName: "esim-label-input"
                        width: parent.width
                        label: root.vm && root.vm.labelEditor ? root.vm.labelEditor.texts.label : ""
                        placeholder: root.vm && root.vm.labelEditor ? root.vm.labelEditor.texts.placeholder : ""
                        maximumLength: 20
                        text: root.vm && root.vm.labelEditor ? root.vm.labelEditor.text : ""
                        onEdited: function(text) { root.vm.labelEditor.text = text }
                    }

                    OstrelBtn {
                        objectName: "esim-label-save"
                        anchors.right: parent.right
                        fullWidth: false
                        size: OstrelBtnSize.Sm
                        variant: OstrelBtnVariant.Secondary
                        label: root.vm && root.vm.labelEditor ? root.vm.labelEditor.texts.save : ""
                        disabled: !(root.vm && root.vm.labelEditor && root.vm.labelEditor.canSave)
                        action: function() { root.vm.labelEditor.save() }
                    }
                }

                Column {
                    objectName: "esim-owned-usage"
                    visible: root.vm !== null && root.vm.showsUsage
                    width: parent.width
                    spacing: 8

                    Text {
                        visible: root.vm !== null && root.vm.usageState === "error"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.vm ? root.vm.texts.usageUnavailable + " — " + root.vm.texts.usageUnavailableMessage : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.sans(12)
                    }

                    LoadingCard {
                        objectName: "esim-usage-loading"
                        visible: root.vm !== null && root.vm.usageState === "loading"
                        width: parent.width
                    }

                    EsimUsageSection {
                        visible: root.vm !== null && root.vm.usageState === "data"
                        width: parent.width
                        section: root.vm ? root.vm.usage : ({})
                    }
                }

                Column {
                    visible: root.vm !== null && root.vm.notInstalled && root.vm.refundLink !== null
                    width: parent.width
                    spacing: 6

                    OstrelBtn {
                        objectName: "esim-refund-link"
                        variant: OstrelBtnVariant.Ghost
                        label: root.vm && root.vm.refundLink ? root.vm.refundLink.label : ""
                        disabled: !(root.vm && root.vm.refundLink && root.vm.refundLink.enabled)
                        action: function() { root.vm.refundLink.context = root; root.vm.refundLink.start() }
                    }

                    Text {
                        objectName: "esim-refund-window"
                        visible: text.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.vm && root.vm.refundLink ? root.vm.refundLink.windowNote : ""
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.sans(11)
                    }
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
