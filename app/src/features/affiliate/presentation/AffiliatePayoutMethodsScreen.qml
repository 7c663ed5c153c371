import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/payout-methods": the saved bank account and PayPal, and rows to add a missing
// one. Its rules live in AffiliatePayoutMethodsModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliatePayoutMethodsScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.texts.intro : ""

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.payoutMethodsModel(root)
    }

    AffBox {
        visible: root.vm !== null && root.vm.saved.length > 0

        Repeater {
            model: root.vm ? root.vm.saved : []

            delegate: Item {
                id: saved

                required property var modelData
                required property int index

                objectName: "pm-row-" + modelData.type
                width: parent.width
                height: savedText.implicitHeight + 28

                OstrelIcon {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: saved.modelData.icon === "mail" ? OstrelIconName.Mail : OstrelIconName.Card
                    size: 18
                    color: OstrelTheme.tokens.ink72
                }

                Column {
                    id: savedText
                    x: 44
                    y: 14
                    width: parent.width - 44 - 36
                    spacing: 3

                    OstrelLabel {
                        width: parent.width
                        size: 14
                        weight: 600
                        text: saved.modelData.name
                    }

                    OstrelLabel {
                        objectName: "pm-label-" + saved.modelData.type
                        width: parent.width
                        elide: Text.ElideRight
                        size: 12
                        color: OstrelTheme.tokens.ink50
                        text: saved.modelData.label
                    }

                    OstrelLabel {
                        objectName: "pm-status-" + saved.modelData.type
                        visible: saved.modelData.status.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 12
                        color: OstrelTheme.tokens.accent
                        text: saved.modelData.status
                    }
                }

                OstrelIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.ChevRight
                    size: 14
                    color: OstrelTheme.tokens.ink50
                }

                Rectangle {
                    visible: saved.index < root.vm.saved.length - 1
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: OstrelTheme.tokens.hairline
                }

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.openMethod(saved.modelData.type)
                }
            }
        }
    }

    AffBox {
        visible: root.vm !== null && root.vm.missing.length > 0

        Repeater {
            model: root.vm ? root.vm.missing : []

            delegate: Item {
                id: missing

                required property var modelData
                required property int index

                objectName: "pm-add-" + modelData.type
                width: parent.width
                height: 50
                opacity: root.vm.offline ? 0.45 : 1

                Row {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    OstrelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: OstrelIconName.Plus
                        size: 16
                        color: OstrelTheme.tokens.accent
                    }

                    OstrelLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        weight: 600
                        color: OstrelTheme.tokens.accent
                        text: missing.modelData.label
                    }
                }

                Rectangle {
                    visible: missing.index < root.vm.missing.length - 1
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: OstrelTheme.tokens.hairline
                }

                OstrelPressable {
                    anchors.fill: parent
                    pressable: !root.vm.offline
                    onActivated: root.vm.add(missing.modelData.type)
                }
            }
        }
    }

    OstrelLabel {
        width: parent.width
        wrapMode: Text.Wrap
        size: 11.5
        color: OstrelTheme.tokens.ink50
        text: root.vm ? root.vm.texts.note : ""
    }
}
