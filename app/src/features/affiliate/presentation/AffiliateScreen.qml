import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Affiliate
import "qrc:/ostrel/offline"

// "/affiliate": the programme and its opt-in, or the affiliate's link, earnings, withdraw
// button, payout methods and rules. Its rules live in AffiliateHomeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "affiliateScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.homeModel(root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "success" ? OstrelToastKind.Success : OstrelToastKind.Error })
        }
    }

    Component {
        id: rulesDialog

        Column {
            id: rulesContent
            property var dialog
            width: 300
            spacing: 16

            AffRulesBox {
                width: parent.width
                texts: root.vm ? root.vm.texts : ({})
            }

            Row {
                anchors.right: parent.right
                spacing: 8

                OstrelBtn {
                    fullWidth: false
                    size: OstrelBtnSize.Md
                    variant: OstrelBtnVariant.Ghost
                    label: root.vm ? root.vm.texts.cancel : ""
                    action: () => rulesContent.dialog.close(false)
                }

                OstrelBtn {
                    objectName: "aff-rules-agree"
                    fullWidth: false
                    size: OstrelBtnSize.Md
                    label: root.vm ? root.vm.texts.agreeRules : ""
                    action: () => rulesContent.dialog.close(true)
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        anchors.bottomMargin: 22
        active: root.vm !== null
        sourceComponent: OstrelAsyncRetry {
            model: root.vm.retry

            // The programme, for a user who has not joined.
            Item {
                visible: root.vm !== null && !root.vm.enrolled
                anchors.fill: parent

                Flickable {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: optInBar.top
                    contentHeight: intro.implicitHeight + 32
                    clip: true

                    Column {
                        id: intro

                        x: 20
                        y: 12
                        width: parent.width - 40
                        spacing: 14

                        OstrelWordmark { }

                        OfflineSnapshotBanner {
                            banner: root.vm.banner
                            bottomMargin: 0
                            inkColor: root.tokens.ink
                        }

                        OstrelLabel {
                            mono: true
                            size: 10
                            color: root.tokens.ink50
                            text: root.vm ? root.vm.texts.eyebrowNotEnrolled : ""
                        }

                        Column {
                            width: parent.width

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 28
                                weight: 700
                                text: root.vm ? root.vm.texts.headline1 : ""
                            }

                            OstrelLabel {
                                width: parent.width
                                wrapMode: Text.Wrap
                                size: 28
                                weight: 700
                                color: root.tokens.accent
                                text: root.vm ? root.vm.texts.headline2 : ""
                            }
                        }

                        OstrelLabel {
                            width: parent.width
                            wrapMode: Text.Wrap
                            size: 14
                            lineHeight: 1.35
                            color: root.tokens.ink72
                            text: root.vm ? root.vm.texts.bodyP : ""
                        }

                        AffCard {
                            spacing: 12

                            Repeater {
                                model: root.vm ? [
                                    { n: "01", title: root.vm.texts.step1Title, body: root.vm.texts.step1Body },
                                    { n: "02", title: root.vm.texts.step2Title, body: root.vm.texts.step2Body },
                                    { n: "03", title: root.vm.texts.step3Title, body: root.vm.texts.step3Body },
                                ] : []

                                delegate: Row {
                                    required property var modelData
                                    width: parent.width
                                    spacing: 12

                                    OstrelLabel {
                                        mono: true
                                        size: 12
                                        color: root.tokens.accent
                                        text: modelData.n
                                    }

                                    Column {
                                        width: parent.width - 36
                                        spacing: 2

                                        OstrelLabel {
                                            size: 14
                                            weight: 600
                                            text: modelData.title
                                        }

                                        OstrelLabel {
                                            width: parent.width
                                            wrapMode: Text.Wrap
                                            size: 12.5
                                            color: root.tokens.ink50
                                            text: modelData.body
                                        }
                                    }
                                }
                            }
                        }

                        AffRulesBox {
                            texts: root.vm ? root.vm.texts : ({})
                        }
                    }
                }

                Column {
                    id: optInBar

                    anchors.bottom: parent.bottom
                    x: 20
                    width: parent.width - 40
                    spacing: 8
                    bottomPadding: 12

                    OstrelLabel {
                        objectName: "aff-opt-in-error"
                        visible: root.vm !== null && root.vm.error.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.danger
                        text: root.vm ? root.vm.error : ""
                    }

                    OstrelBtn {
                        objectName: "aff-opt-in"
                        label: root.vm ? root.vm.texts.optIn : ""
                        disabled: root.vm === null || !root.vm.optInEnabled
                        action: () => root.vm.optIn()
                    }
                }
            }

            // The affiliate's page.
            Flickable {
                id: enrolledView

                visible: root.vm !== null && root.vm.enrolled
                anchors.fill: parent
                contentHeight: enrolled.implicitHeight + 32
                boundsBehavior: Flickable.DragOverBounds
                clip: true
                onDragEnded: if (contentY < -64 && root.vm) root.vm.refresh()

                Column {
                    id: enrolled

                    x: 20
                    y: 12
                    width: parent.width - 40
                    spacing: 12

                    Item {
                        width: parent.width
                        height: 28

                        OstrelWordmark {
                            anchors.verticalCenter: parent.verticalCenter
                        }

                        OstrelChip {
                            objectName: "aff-enrolled-badge"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            chipColor: root.tokens.ok
                            label: root.vm ? root.vm.texts.enrolledBadge : ""
                        }
                    }

                    OfflineSnapshotBanner {
                        banner: root.vm.banner
                        bottomMargin: 0
                        inkColor: root.tokens.ink
                    }

                    Rectangle {
                        objectName: "aff-frozen"
                        visible: root.vm !== null && root.vm.frozen
                        width: parent.width
                        height: frozenText.implicitHeight + 20
                        color: Qt.rgba(root.tokens.danger.r, root.tokens.danger.g, root.tokens.danger.b, 0.10)
                        border.width: 1
                        border.color: Qt.rgba(root.tokens.danger.r, root.tokens.danger.g, root.tokens.danger.b, 0.50)

                        OstrelLabel {
                            id: frozenText
                            x: 12
                            y: 10
                            width: parent.width - 24
                            wrapMode: Text.Wrap
                            size: 13
                            text: root.vm ? root.vm.texts.frozen : ""
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 2

                        OstrelLabel {
                            mono: true
                            size: 10
                            color: root.tokens.ink50
                            text: root.vm ? root.vm.texts.eyebrowEnrolled : ""
                        }

                        OstrelLabel {
                            size: 28
                            weight: 700
                            text: root.vm ? root.vm.texts.headlineEnrolled : ""
                        }
                    }

                    OstrelLabel {
                        objectName: "aff-review-rules"
                        visible: root.vm !== null && root.vm.showReviewRules
                        size: 13
                        color: root.tokens.ok
                        text: root.vm ? root.vm.texts.reviewRules + " \u203a" : ""

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: OstrelDialogs.show(root, rulesDialog, {}, function(agreed) {
                                if (agreed === true && root.vm)
                                    root.vm.agreeRules()
                            })
                        }
                    }

                    AffCard {
                        objectName: "aff-link-card"

                        AffLabel {
                            text: root.vm ? root.vm.texts.yourLink : ""
                        }

                        Item {
                            width: parent.width
                            height: Math.max(linkText.implicitHeight, shareLink.implicitHeight)

                            OstrelLabel {
                                id: linkText
                                objectName: "aff-link"
                                width: parent.width - (shareLink.visible ? shareLink.width + 12 : 0)
                                // Too long for the line, it breaks at its separators, never
                                // inside the code.
                                wrapMode: Text.Wrap
                                mono: true
                                size: 13
                                color: root.vm && root.vm.hasLink ? root.tokens.ink : root.tokens.ink50
                                text: root.vm ? (root.vm.hasLink ? root.vm.link : root.vm.texts.linkPending) : ""
                            }

                            OstrelPressable {
                                id: shareLink
                                objectName: "aff-share"
                                visible: root.vm !== null && root.vm.hasLink
                                anchors.right: parent.right
                                width: shareRow.implicitWidth
                                height: shareRow.implicitHeight
                                opacity: root.vm && root.vm.shareEnabled ? 1 : 0.45
                                pressable: root.vm !== null && root.vm.shareEnabled
                                onActivated: root.vm.openShare()

                                Row {
                                    id: shareRow
                                    spacing: 6

                                    OstrelIcon {
                                        name: OstrelIconName.Invite
                                        size: 14
                                        color: root.tokens.accent
                                    }

                                    OstrelLabel {
                                        mono: true
                                        size: 10
                                        color: root.tokens.accent
                                        text: root.vm ? root.vm.texts.share : ""
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        width: parent.width
                        spacing: 8

                        AffStatCard {
                            objectName: "aff-available"
                            width: (parent.width - 8) / 2
                            caption: root.vm ? root.vm.texts.available : ""
                            value: root.vm ? root.vm.available : ""
                            valueColor: root.tokens.ok
                            note: root.vm ? root.vm.pendingNote : ""
                            onTapped: root.vm.openBalance()
                        }

                        AffStatCard {
                            objectName: "aff-paid"
                            width: (parent.width - 8) / 2
                            caption: root.vm ? root.vm.texts.paidLifetime : ""
                            value: root.vm ? root.vm.paidLifetime : ""
                            note: root.vm ? root.vm.payoutsNote : ""
                            onTapped: root.vm.openPayouts()
                        }
                    }

                    AffStatCard {
                        objectName: "aff-visitors"
                        width: parent.width
                        caption: root.vm ? root.vm.texts.visitors : ""
                        value: root.vm ? root.vm.visitors : ""
                        note: root.vm ? root.vm.visitorsNote : ""
                        link: root.vm ? root.vm.texts.view : ""
                        onTapped: root.vm.openReferrals()
                    }

                    Rectangle {
                        objectName: "aff-open-request"
                        visible: root.vm !== null && root.vm.hasOpenRequest
                        width: parent.width
                        height: 58
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Rectangle {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: root.tokens.accent
                        }

                        Column {
                            x: 32
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 64
                            spacing: 3

                            OstrelLabel {
                                size: 14
                                weight: 600
                                text: root.vm ? root.vm.openRequestAmount : ""
                            }

                            OstrelLabel {
                                mono: true
                                size: 9
                                color: root.tokens.ink50
                                text: root.vm ? root.vm.openRequestLine : ""
                            }
                        }

                        OstrelIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 14
                            color: root.tokens.ink50
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.openRequest()
                        }
                    }

                    OstrelBtn {
                        objectName: "aff-withdraw"
                        variant: OstrelBtnVariant.Tonal
                        label: root.vm ? root.vm.withdrawLabel : ""
                        disabled: root.vm === null || !root.vm.withdrawEnabled
                        action: () => root.vm.openWithdraw()
                    }

                    OstrelLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: root.vm ? root.vm.minLine : ""
                    }

                    Rectangle {
                        objectName: "aff-payout-methods"
                        width: parent.width
                        height: methodsColumn.implicitHeight + 28
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            id: methodsColumn
                            x: 14
                            y: 14
                            width: parent.width - 48
                            spacing: 4

                            OstrelLabel {
                                mono: true
                                size: 9
                                color: root.tokens.ink50
                                text: root.vm ? root.vm.texts.payoutMethods : ""
                            }

                            OstrelLabel {
                                objectName: "aff-payout-methods-value"
                                width: parent.width
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                size: 13
                                text: root.vm ? root.vm.payoutMethods : ""
                            }
                        }

                        OstrelIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 14
                            color: root.tokens.accent
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.openPayoutMethods()
                        }
                    }

                    AffRulesBox {
                        texts: root.vm ? root.vm.texts : ({})
                    }
                }
            }
        }
    }
}
