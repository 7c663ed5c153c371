import QtQuick
import QtQuick.Dialogs
import Ostrel.Ui
import Ostrel.Esim

// The manual install sheet over an EsimManualSheetModel (`model`) and, for an LPA, an
// EsimQrShareModel (`share`): the QR or codes tab, then the works-once notice.
Rectangle {
    id: root

    required property var model
    property var share: null

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    signal closeRequested()

    objectName: "esim-manual-sheet"
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 40
    color: tokens.surface
    radius: 16

    // This build's share sheet: a save dialog for the picture the share model wrote.
    OstrelFileDialog {
        id: saveDialog
        objectName: "esimQrSaveDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG (*.png)"]
        onAccepted: EsimSaveDialog.chosen(selectedFile)
        onRejected: EsimSaveDialog.cancelled()
    }

    Connections {
        target: EsimSaveDialog
        function onChooseRequested(suggestedName) {
            saveDialog.openWith(suggestedName)
        }
    }

    Column {
        id: column

        x: 20
        y: 16
        width: root.width - 40
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: root.tokens.hairline
        }

        Item {
            width: parent.width
            height: title.implicitHeight

            OstrelLabel {
                id: title
                size: 18
                weight: 700
                text: root.model.texts.title
            }

            OstrelLabel {
                objectName: "esim-manual-close"
                anchors.right: parent.right
                size: 18
                text: "✕"
                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    onActivated: root.closeRequested()
                    Accessible.role: Accessible.Button
                    Accessible.name: root.model.texts.close
                }
            }
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 13
            color: root.tokens.ink72
            text: root.model.texts.body
        }

        // The two-part switch.
        Row {
            width: parent.width
            height: 36

            Repeater {
                model: [{ key: "qr", label: root.model.texts.tabQr, name: "esim-manual-tab-qr" },
                        { key: "codes", label: root.model.texts.tabCodes, name: "esim-manual-tab-codes" }]

                Rectangle {
                    required property var modelData
                    objectName: modelData.name
                    width: parent.width / 2
                    height: 36
                    radius: 8
                    color: root.model.tab === modelData.key ? root.tokens.accent : root.tokens.surface2

                    OstrelLabel {
                        anchors.centerIn: parent
                        size: 13
                        weight: 600
                        color: root.model.tab === parent.modelData.key ? "white" : root.tokens.ink
                        text: parent.modelData.label
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.model.tab = parent.modelData.key
                    }
                }
            }
        }

        // QR tab.
        Column {
            objectName: "esim-manual-qr"
            width: parent.width
            spacing: 10
            visible: root.model.tab === "qr"

            OstrelLabel {
                visible: root.model.qrNotReady
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                text: root.model.texts.notReady
            }

            Rectangle {
                visible: !root.model.qrNotReady
                anchors.horizontalCenter: parent.horizontalCenter
                width: 196
                height: 196
                color: "white"

                QrCode {
                    visible: root.model.hasQrCode
                    x: 10
                    y: 10
                    width: 176
                    height: 176
                    text: root.model.lpa
                    Accessible.name: root.model.texts.qrSemantics
                }

                Image {
                    visible: !root.model.hasQrCode && root.model.pictureUrl !== ""
                    x: 10
                    y: 10
                    width: 176
                    height: 176
                    source: root.model.pictureUrl
                    Accessible.name: root.model.texts.qrSemantics
                }
            }

            OstrelLabel {
                visible: !root.model.qrNotReady
                anchors.horizontalCenter: parent.horizontalCenter
                size: 11
                weight: 600
                color: root.tokens.ink72
                text: root.model.caption
            }

            Row {
                visible: root.model.hasQrCode && root.share !== null
                width: parent.width
                spacing: 8

                OstrelBtn {
                    objectName: "esim-qr-save"
                    width: (parent.width - 8) / 2
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Md
                    disabled: root.share !== null && root.share.busy
                    label: root.share !== null ? root.share.texts.save : ""
                    action: () => root.share.save()
                }

                OstrelBtn {
                    id: shareButton
                    objectName: "esim-qr-share"
                    width: (parent.width - 8) / 2
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Md
                    disabled: root.share !== null && root.share.busy
                    label: root.share !== null ? root.share.texts.share : ""
                    action: () => {
                        const corner = shareButton.mapToGlobal(0, 0)
                        root.share.share(Qt.rect(corner.x, corner.y, shareButton.width, shareButton.height))
                    }
                }
            }

            OstrelLabel {
                visible: root.model.hasQrCode && root.share !== null
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink72
                text: root.share !== null ? root.share.texts.otherDevice + " " + root.share.texts.otherDeviceSteps : ""
            }
        }

        // Codes tab.
        Column {
            objectName: "esim-manual-codes"
            width: parent.width
            spacing: 10
            visible: root.model.tab === "codes"

            OstrelLabel {
                visible: root.model.codesNotReady
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                text: root.model.texts.notReady
            }

            Repeater {
                model: root.model.codeRows

                Rectangle {
                    required property var modelData
                    width: parent.width
                    height: 58
                    radius: 8
                    color: root.tokens.surface2

                    Column {
                        x: 12
                        y: 9
                        width: parent.width - 110
                        spacing: 4
                        OstrelLabel { size: 10; weight: 600; color: root.tokens.ink72; text: parent.parent.modelData.label }
                        OstrelLabel {
                            width: parent.width
                            elide: Text.ElideMiddle
                            size: 13
                            font.family: "JetBrains Mono"
                            text: parent.parent.modelData.value
                        }
                    }

                    OstrelLabel {
                        objectName: "esim-manual-copy-" + parent.modelData.key
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        size: 11
                        weight: 700
                        color: root.tokens.accent
                        text: (parent.modelData.copied ? "✓ " : "") + parent.modelData.copyLabel
                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.model.copy(parent.parent.modelData.key)
                        }
                    }
                }
            }

            OstrelLabel {
                visible: !root.model.codesNotReady
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink72
                text: root.model.texts.codesHint
            }
        }

        // The notice box.
        Row {
            width: parent.width
            spacing: 10

            Rectangle {
                width: 20
                height: 20
                radius: 10
                color: root.tokens.accent
                OstrelLabel { anchors.centerIn: parent; size: 12; weight: 700; color: "white"; text: "!" }
            }

            OstrelLabel {
                width: parent.width - 30
                wrapMode: Text.Wrap
                size: 12
                text: root.model.texts.worksOnce
            }
        }
    }
}
