import QtQuick
import QtQuick.Shapes
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/devices/link": the scanner page, dark whatever the mode; this build has no camera
// scanner, so the code is entered instead. Its rules live in DeviceLinkScanModel.
Rectangle {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.linkScanModel(root)
    readonly property OstrelTokens tokens: OstrelAppearance.tokens

    objectName: "deviceLinkScanScreen"
    color: "black"
    OstrelTheme.tokens: root.tokens

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: root.width * 0.3
                centerY: root.height * 0.6
                centerRadius: Math.min(root.width, root.height) * 1.2
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: "#FF2A2F36" }
                GradientStop { position: 0.55; color: "#FF111418" }
                GradientStop { position: 1; color: "#FF050607" }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // Where a camera scanner would show; none runs on this platform.
    Item {
        objectName: "devices.scan.qr"
        visible: root.vm.camera === "on"
        anchors.fill: parent
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            width: parent.width
            height: 36 + 14

            Rectangle {
                objectName: "devices.scan.close"
                x: 20
                y: 14
                width: 36
                height: 36
                color: Qt.rgba(1, 1, 1, 0.12)

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.X
                    size: 18
                    strokeWidth: 1.8
                    color: "white"
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.close
                    Accessible.onPressAction: root.vm.close()
                    onActivated: root.vm.close()
                }
            }

            OstrelLabel {
                x: 20 + 36
                y: 14
                width: parent.width - 2 * (20 + 36)
                height: 36
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                size: 16
                weight: 600
                color: "white"
                text: root.vm.texts.title
            }
        }

        Item { width: 1; height: 14 }

        Text {
            objectName: "devices.scan.body"
            x: 36
            width: parent.width - 72
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: "white"
            font: OstrelText.sans(13.5, -0.01)
            lineHeight: 1.45
            text: root.vm.texts.bodyRich
        }

        Item {
            id: middle

            width: parent.width
            height: root.height - 64 - 14 - 60 - footer.height

            Column {
                objectName: "devices.scan.cameraOff"
                visible: root.vm.camera === "off"
                x: 32
                width: parent.width - 64
                anchors.verticalCenter: parent.verticalCenter
                spacing: 18

                OstrelLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    size: 14
                    lineHeight: 1.45
                    color: Qt.rgba(1, 1, 1, 0.75)
                    text: root.vm.texts.cameraOff
                }

                OstrelBtn {
                    objectName: "devices.scan.openSettings"
                    width: parent.width
                    label: root.vm.texts.openSettings
                    size: OstrelBtnSize.Lg
                    action: function() { root.vm.openSettings() }
                }
            }

            LinkViewfinder {
                objectName: "devices.scan.viewfinder"
                visible: root.vm.camera !== "off"
                anchors.centerIn: parent
                width: 236
                height: 236
            }
        }

        Column {
            id: footer

            width: parent.width
            spacing: 0

            OstrelLabel {
                objectName: "devices.scan.status"
                visible: root.vm.camera !== "off"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                mono: true
                size: 9
                letter: 0.18
                color: Qt.rgba(1, 1, 1, 0.55)
                text: root.vm.texts.looking
            }

            Item { width: 1; height: 18 }

            OstrelToastAvoid {
                x: 20
                width: parent.width - 40

                OstrelBtn {
                    objectName: "devices.scan.enterInstead"
                    OstrelTheme.tokens: OstrelTokenSets.light
                    label: root.vm.texts.enterInstead
                    variant: OstrelBtnVariant.Secondary
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    action: function() { root.vm.enterInstead() }
                }
            }

            Item { width: 1; height: 10 }

            OstrelLabel {
                objectName: "devices.scan.footnote"
                x: 24
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 11.5
                lineHeight: 1.4
                color: Qt.rgba(1, 1, 1, 0.55)
                text: root.vm.texts.footnote
            }

            Item { width: 1; height: 24 }
        }
    }

    // The one-time tip.
    Rectangle {
        objectName: "devices.scan.tip"
        visible: root.vm.tipShown
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)

        // Takes the clicks meant for the page under it.
        MouseArea { id: scrim; anchors.fill: parent }

        Rectangle {
            x: 28
            width: parent.width - 56
            height: tipColumn.implicitHeight + 40
            anchors.verticalCenter: parent.verticalCenter
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline

            Column {
                id: tipColumn

                x: 20
                y: 20
                width: parent.width - 40
                spacing: 12

                Rectangle {
                    width: parent.width
                    height: 120
                    color: root.tokens.surface2

                    LinkTipArt {
                        objectName: "devices.scan.tipArt"
                        anchors.centerIn: parent
                        width: 98
                        height: 46
                        computerColor: root.tokens.ink72
                        phoneColor: root.tokens.accent
                    }
                }

                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 17
                    weight: 700
                    letter: -0.01
                    text: root.vm.texts.tipTitle
                }

                OstrelLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    size: 13
                    lineHeight: 1.45
                    color: root.tokens.ink72
                    text: root.vm.texts.tipBody
                }

                OstrelBtn {
                    objectName: "devices.scan.tipOk"
                    width: parent.width
                    label: root.vm.texts.tipOk
                    size: OstrelBtnSize.Md
                    action: function() { root.vm.dismissTip() }
                }
            }
        }
    }

    // The banner for a scan that is no sign-in code.
    Rectangle {
        id: banner

        objectName: "devices.scan.rejectedBanner"
        x: 12
        width: parent.width - 24
        height: 52
        y: root.vm.rejected ? 8 : -height * 1.2
        opacity: root.vm.rejected ? 1 : 0
        visible: opacity > 0
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.vm.texts.rejected

        Behavior on y { NumberAnimation { duration: 220 } }
        Behavior on opacity { NumberAnimation { duration: 220 } }

        Rectangle {
            width: 3
            height: parent.height
            color: root.tokens.accent
        }

        Row {
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            OstrelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.X
                size: 18
                strokeWidth: 1.8
                color: root.tokens.accent
            }

            OstrelLabel {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                weight: 600
                text: root.vm.texts.rejected
            }
        }

        OstrelPressable {
            anchors.fill: parent
            onActivated: root.vm.hideBanner()

            // A swipe up hides it too.
            MouseArea {
                property real pressY: 0

                anchors.fill: parent
                onPressed: (mouse) => { pressY = mouse.y }
                onReleased: (mouse) => { if (mouse.y < pressY - 10) root.vm.hideBanner() }
                onClicked: root.vm.hideBanner()
            }
        }
    }
}
