import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/payout-methods/<type>": one payout method with its state, to change or remove.
// Its rules live in AffiliatePayoutMethodDetailModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliatePayoutMethodDetailScreen"
    title: root.vm ? root.vm.texts.title : ""
    hasBottom: true

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.payoutMethodModel(String(root.page.arguments.type), root)
    }

    function askRemove() {
        OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.remove, root.vm.removeBody,
                              { title: root.vm.texts.removeTitle, destructive: true },
                              function(confirmed) { if (confirmed === true && root.vm) root.vm.remove() })
    }

    bottomBar: [
        OstrelBtn {
            objectName: "pm-change"
            width: parent ? parent.width : 0
            label: root.vm ? root.vm.changeLabel : ""
            disabled: root.vm === null || root.vm.offline
            action: () => root.vm.change()
        },
        OstrelBtn {
            objectName: "pm-remove"
            visible: root.vm !== null && root.vm.hasMethod
            width: parent ? parent.width : 0
            variant: OstrelBtnVariant.Danger
            label: root.vm ? root.vm.texts.removeMethod : ""
            disabled: root.vm === null || root.vm.offline || root.vm.removing
            action: () => root.askRemove()
        }
    ]

    OstrelLabel {
        objectName: "pm-not-set"
        visible: root.vm !== null && !root.vm.hasMethod
        size: 14
        color: OstrelTheme.tokens.ink72
        text: root.vm ? root.vm.texts.notSet : ""
    }

    AffBox {
        visible: root.vm !== null && root.vm.hasMethod

        Repeater {
            model: root.vm ? root.vm.rows : []

            delegate: Item {
                id: detailRow

                required property var modelData
                required property int index

                width: parent.width
                height: kv.height + 24

                AffKV {
                    id: kv
                    objectName: modelData.status ? "pm-detail-status" : ""
                    x: 14
                    y: 12
                    width: parent.width - 28
                    key: detailRow.modelData.label
                    value: detailRow.modelData.value
                    mono: false
                    valueColor: !detailRow.modelData.status ? OstrelTheme.tokens.ink
                              : detailRow.modelData.ok ? OstrelTheme.tokens.ok : OstrelTheme.tokens.accent
                }

                Rectangle {
                    visible: detailRow.index < root.vm.rows.length - 1
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: OstrelTheme.tokens.hairline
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
