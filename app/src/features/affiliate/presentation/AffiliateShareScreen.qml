import QtQuick
import Ostrel.Ui
import Ostrel.Affiliate

// "/affiliate/share": the (tagged) referral link to copy, hand to an app or show as a QR code,
// the campaign tag and the ready message. Its rules live in AffiliateShareModel.
AffPage {
    id: root

    property var page
    property var app

    objectName: "affiliateShareScreen"
    title: root.vm ? root.vm.texts.title : ""
    subtitle: root.vm ? root.vm.texts.intro : ""
    showBanner: false

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = AffiliateScreens.shareModel(root)
    }

    function iconOf(name) {
        if (name === "mail")
            return OstrelIconName.Mail
        if (name === "phone")
            return OstrelIconName.Phone
        if (name === "invite")
            return OstrelIconName.Invite
        return OstrelIconName.More
    }

    Loader {
        width: parent.width
        active: root.vm !== null
        sourceComponent: AffAsync {
            retry: root.vm.retry

            AffCard {
                AffLabel {
                    text: root.vm.texts.yourLink
                }

                OstrelLabel {
                    objectName: "share-link"
                    width: parent.width
                    // At the separators of the link, never inside its code or a word of the tag.
                    wrapMode: Text.Wrap
                    mono: true
                    size: 13
                    text: root.vm.sharedLink
                }

                OstrelBtn {
                    objectName: "share-copy"
                    width: parent.width
                    size: OstrelBtnSize.Md
                    variant: root.vm.copied === "link" ? OstrelBtnVariant.Tonal : OstrelBtnVariant.Primary
                    leadingIcon: root.vm.copied === "link" ? OstrelIconName.Check : OstrelIconName.Copy
                    label: root.vm.copied === "link" ? root.vm.texts.copied : root.vm.texts.copyLink
                    action: () => root.vm.copyLink()
                }
            }

            AffLabel {
                text: root.vm.texts.shareTo
            }

            Row {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm.targets

                    delegate: Rectangle {
                        required property var modelData

                        objectName: "share-to-" + modelData.target
                        width: (parent.width - 24) / 4
                        height: 68
                        color: OstrelTheme.tokens.surface
                        border.width: 1
                        border.color: OstrelTheme.tokens.hairline
                        opacity: root.vm.tagValid ? 1 : 0.45

                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 8
                            spacing: 6

                            OstrelIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: root.iconOf(modelData.icon)
                                size: 18
                                color: OstrelTheme.tokens.ink
                            }

                            OstrelLabel {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                size: 11
                                text: modelData.label
                            }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            pressable: root.vm.tagValid
                            onActivated: root.vm.shareTo(modelData.target)
                        }
                    }
                }
            }

            AffLabel {
                text: root.vm.texts.qr
            }

            AffCard {
                Row {
                    width: parent.width
                    spacing: 14

                    Rectangle {
                        width: 148
                        height: 148
                        color: "white"

                        AffQrCode {
                            objectName: "share-qr"
                            x: 8
                            y: 8
                            width: 132
                            height: 132
                            text: root.vm.sharedLink
                        }
                    }

                    Column {
                        width: parent.width - 148 - 14
                        spacing: 12

                        OstrelLabel {
                            width: parent.width
                            wrapMode: Text.Wrap
                            size: 12.5
                            color: OstrelTheme.tokens.ink72
                            text: root.vm.texts.qrNote
                        }

                        AffLink {
                            objectName: "share-save-qr"
                            label: root.vm.texts.saveImage
                            action: () => root.vm.saveQr()
                        }
                    }
                }
            }

            AffLabel {
                text: root.vm.texts.tagHeader
            }

            Rectangle {
                width: parent.width
                height: tagRow.implicitHeight + 20
                color: OstrelTheme.tokens.surface
                border.width: 1
                border.color: root.vm.tagValid ? OstrelTheme.tokens.hairline : OstrelTheme.tokens.danger

                Row {
                    id: tagRow
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 6

                    OstrelLabel {
                        objectName: "share-tag-prefix"
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 14
                        color: OstrelTheme.tokens.ink50
                        text: "?s="
                    }

                    TextInput {
                        id: tagField
                        objectName: "share-tag"
                        activeFocusOnTab: true
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 40
                        font: OstrelText.mono(14, 0)
                        color: OstrelTheme.tokens.ink
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        clip: true
                        onTextEdited: root.vm.tag = text

                        Text {
                            visible: tagField.text.length === 0
                            text: "youtube-march"
                            textFormat: Text.PlainText
                            font: tagField.font
                            color: OstrelTheme.tokens.ink30
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "share-tag-note"
                width: parent.width
                wrapMode: Text.Wrap
                size: 11.5
                color: root.vm.tagValid ? OstrelTheme.tokens.ink50 : OstrelTheme.tokens.danger
                text: root.vm.tagValid ? root.vm.texts.tagNote : root.vm.texts.tagError
            }

            AffLabel {
                visible: root.vm.hasMessage
                text: root.vm.texts.message
            }

            AffCard {
                visible: root.vm.hasMessage

                OstrelLabel {
                    objectName: "share-message"
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 13
                    text: root.vm.message
                }

                AffLink {
                    objectName: "share-msg-0"
                    label: root.vm.copied === "m0" ? root.vm.texts.messageCopied : root.vm.texts.copyMessage
                    linkColor: root.vm.copied === "m0" ? OstrelTheme.tokens.ok : OstrelTheme.tokens.accent
                    action: root.vm.tagValid ? () => root.vm.copyMessage() : null
                }
            }
        }
    }
}
