import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Auth

// The desktop QR sign-in panel over a DesktopQrSignInModel (`model`), which holds its rules and
// polls; it starts when the panel is first shown.
Rectangle {
    id: root

    required property var model

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "desktop-qr-sign-in"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 40
    color: tokens.surface
    border.width: 1
    border.color: tokens.hairline

    Component.onCompleted: root.model.start()

    Connections {
        target: Texts
        function onChanged() { root.model.retranslate() }
    }

    Column {
        id: column

        x: 20
        y: 20
        width: root.width - 40
        spacing: 12

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 15
            weight: 600
            text: root.model.title
        }

        OstrelLabel {
            width: parent.width
            wrapMode: Text.Wrap
            size: 11
            lineHeight: 1.5
            color: root.tokens.ink72
            text: root.model.body
        }

        // The start failed: the unreachable text and a retry.
        Column {
            objectName: "desktop-qr-start-failed"
            width: parent.width
            spacing: 10
            visible: root.model.view === "startFailed"

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.danger
                text: root.model.unreachableText
            }

            OstrelBtn {
                objectName: "desktop-qr-retry"
                variant: OstrelBtnVariant.Secondary
                tone: OstrelTone.Technical
                label: root.model.tryAgainLabel
                action: () => root.model.retryStart()
            }
        }

        Column {
            width: parent.width
            spacing: 10
            visible: root.model.view !== "startFailed"

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 184
                height: 184
                color: "white"

                Text {
                    anchors.centerIn: parent
                    visible: !root.model.hasGrant
                    text: root.model.loadingText
                    textFormat: Text.PlainText
                    color: Qt.rgba(0, 0, 0, 0.54)
                    font: OstrelText.mono(10, 0.1)
                }

                QrCode {
                    objectName: "desktop-qr-image"
                    anchors.centerIn: parent
                    visible: root.model.hasGrant
                    width: 168
                    height: 168
                    text: root.model.qrText
                }
            }

            OstrelLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.model.hasGrant
                mono: true
                size: 9
                color: root.tokens.ink50
                text: root.model.codeLabel
            }

            TextEdit {
                objectName: "desktop-qr-code"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.model.hasGrant
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                color: root.tokens.ink
                font: OstrelText.mono(18, 0.2, 600)
                text: root.model.userCode
            }

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                mono: !root.model.statusIsError
                size: root.model.statusIsError ? 12 : 10
                letter: root.model.statusIsError ? -0.01 : 0.1
                color: root.model.statusIsError ? root.tokens.danger : root.tokens.ink72
                text: root.model.statusText
            }

            OstrelBtn {
                visible: root.model.showsTryAgain
                variant: OstrelBtnVariant.Secondary
                tone: OstrelTone.Technical
                label: root.model.tryAgainLabel
                action: () => root.model.tryAgain()
            }
        }

        OstrelLink {
            objectName: "desktop-qr-use-email"
            anchors.horizontalCenter: parent.horizontalCenter
            verticalPadding: 6
            text: root.model.useEmailLabel
            color: "#FF4200"
            onActivated: root.model.useEmail()
        }
    }
}
