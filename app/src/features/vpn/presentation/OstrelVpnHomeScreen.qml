import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vpn

// "/home" and "/vpn": the connect button, where the tunnel goes, its state, time, throughput
// and usage. Its rules live in VpnHomeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    // The kill switch's blocking dialog, compiled when first opened.
    property Component blockingDialog: null

    objectName: "vpnHomeScreen"

    function colorOf(name) {
        switch (name) {
        case "ok": return root.tokens.ok
        case "accent": return root.tokens.accent
        case "danger": return root.tokens.danger
        case "muted": return root.tokens.ink50
        default: return root.tokens.ink
        }
    }

    function headlineFont(emphasis) {
        const face = OstrelText.sans(28, -0.03, emphasis ? 400 : (root.vm ? root.vm.headlineWeight : 700))
        face.italic = emphasis
        return face
    }

    Component.onCompleted: {
        if (!root.vm)
            root.vm = VpnScreens.homeModel(root)
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message, kind) {
            OstrelToasts.show(root, message, {
                kind: kind === "success" ? OstrelToastKind.Success : kind === "error" ? OstrelToastKind.Error : OstrelToastKind.Info
            })
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: root.vm !== null

        Column {
            id: content

            x: 20
            y: 16
            width: parent.width - 40
            spacing: 16

            // Header: the wordmark in the tone.
            Item {
                width: parent.width
                height: wordmark.height
                OstrelWordmark {
                    id: wordmark
                    tone: root.vm ? root.vm.tone : OstrelTone.Technical
                }
            }

            // The kill switch holding traffic; never on this platform. Like the other parts of
            // this page that show only now and then, it is built only while it shows.
            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.killSwitchBlocked
                visible: active
                sourceComponent: Rectangle {
                    objectName: "kill-switch-blocking-notice"
                    height: noticeText.implicitHeight + 20
                    color: "transparent"
                    border.color: root.tokens.danger
                    border.width: 1
                    radius: 8
                    Accessible.role: Accessible.Button
                    Accessible.name: noticeText.text

                    OstrelLabel {
                        id: noticeText
                        x: 10
                        y: 10
                        width: parent.width - 20
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.danger
                        text: root.vm ? root.vm.killSwitchTexts.notice : ""
                    }
                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: {
                            if (!root.blockingDialog)
                                root.blockingDialog = Qt.createComponent("VpnKillSwitchDialog.qml")
                            OstrelDialogs.show(root, root.blockingDialog, { vm: root.vm },
                                               function(choice) { root.vm.killSwitchChoice(choice) })
                        }
                    }
                }
            }

            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.devMode && root.vm.liveDiag !== null
                visible: active
                source: "VpnLiveDiagCard.qml"
                onLoaded: item.vm = Qt.binding(() => root.vm ? root.vm.liveDiag : null)
            }

            // Headline: the stage eyebrow and the tone's words.
            Column {
                width: parent.width
                spacing: 8

                OstrelPressable {
                    objectName: "vpn-eyebrow"
                    width: eyebrowRow.implicitWidth
                    height: eyebrowRow.implicitHeight
                    pressable: root.vm !== null && root.vm.connected
                    onActivated: root.vm.toggleDetails()

                    Row {
                        id: eyebrowRow
                        spacing: 6

                        OstrelLabel {
                            mono: true
                            size: 11
                            color: root.tokens.ink50
                            text: root.vm ? root.vm.eyebrow : ""
                        }
                        OstrelIcon {
                            visible: root.vm !== null && root.vm.connected
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevDown
                            size: 12
                            color: root.tokens.ink50
                            rotation: root.vm && root.vm.detailsOpen ? 180 : 0
                            Behavior on rotation { NumberAnimation { duration: 200 } }
                        }
                    }
                }

                Flow {
                    id: headlineFlow
                    objectName: "vpn-headline"
                    width: parent.width
                    Repeater {
                        model: root.vm ? root.vm.headline : []
                        delegate: Text {
                            required property var modelData
                            // A run longer than the line wraps instead of running off the page.
                            width: Math.min(implicitWidth, headlineFlow.width)
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: modelData.text
                            color: root.colorOf(modelData.color)
                            font: root.headlineFont(modelData.emphasis)
                            lineHeight: 1.0
                        }
                    }
                }

                Loader {
                    width: parent.width
                    active: root.vm !== null && root.vm.lockedBody !== ""
                    visible: active
                    sourceComponent: OstrelLabel {
                        objectName: "vpn-network-locked"
                        wrapMode: Text.Wrap
                        size: 13
                        color: root.tokens.ink72
                        text: root.vm ? root.vm.lockedBody : ""
                    }
                }
            }

            // Built when first shown: its fitted texts cost a face per size tried. The parts
            // that the page shows only now and then are named by file, so that they compile only
            // when first shown too.
            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.drawerShown
                visible: active
                source: "VpnConnectionDetailsDrawer.qml"
                onLoaded: {
                    item.cells = Qt.binding(() => root.vm ? root.vm.drawerCells : [])
                    item.facts = Qt.binding(() => root.vm ? root.vm.drawerFacts : [])
                    item.colorOf = root.colorOf
                }
            }

            OstrelNetworkGraph {
                objectName: "vpn-graph"
                width: parent.width
                height: 160
                connected: root.vm !== null && root.vm.connected
                down: root.vm ? root.vm.down : []
                up: root.vm ? root.vm.up : []
            }

            OstrelBtn {
                objectName: "vpn-connect-button"
                width: parent.width
                fullWidth: true
                size: OstrelBtnSize.Lg
                tone: root.vm ? root.vm.tone : OstrelTone.Technical
                label: root.vm ? root.vm.buttonLabel : ""
                variant: root.vm && root.vm.buttonPrimary ? OstrelBtnVariant.Primary : OstrelBtnVariant.Outline
                trailingIcon: root.vm && root.vm.buttonPrimary ? OstrelIconName.Zap : -1
                doubleClickActsOnce: true
                action: function() { root.vm.toggle() }
            }

            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.error !== ""
                visible: active
                source: "VpnErrorPanel.qml"
                onLoaded: item.vm = Qt.binding(() => root.vm)
            }

            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.tunnelNotice !== ""
                visible: active
                sourceComponent: OstrelLabel {
                    objectName: "vpn-tunnel-notice"
                    wrapMode: Text.Wrap
                    size: 12.5
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.tunnelNotice : ""
                }
            }

            // The month usage bar; opens the network screen.
            OstrelPressable {
                objectName: "vpn-usage-bar"
                width: parent.width
                height: usageColumn.implicitHeight
                onActivated: root.vm.openUsage()

                Column {
                    id: usageColumn
                    width: parent.width
                    spacing: 6

                    Item {
                        width: parent.width
                        height: usageCaption.implicitHeight

                        OstrelLabel {
                            id: usageCaption
                            width: parent.width - usageEnd.width - 8
                            mono: true
                            size: 10
                            elide: Text.ElideRight
                            color: root.tokens.ink50
                            opacity: root.vm && root.vm.usageFaded ? 0.7 : 1
                            text: root.vm ? root.vm.usageCaption : ""
                        }
                        Row {
                            id: usageEnd
                            anchors.right: parent.right
                            spacing: 4
                            OstrelLabel {
                                mono: true
                                size: 10
                                visible: text !== ""
                                color: root.vm ? root.colorOf(root.vm.usagePercentColor) : root.tokens.ink50
                                text: root.vm ? root.vm.usagePercent : ""
                            }
                            OstrelIcon {
                                objectName: "vpn-usage-chevron"
                                name: OstrelIconName.ChevRight
                                size: 12
                                color: root.tokens.ink50
                            }
                        }
                    }

                    Rectangle {
                        objectName: "vpn-usage-progress"
                        visible: root.vm !== null && root.vm.usageTrack
                        width: parent.width
                        height: 3
                        color: root.tokens.surface2
                        Rectangle {
                            width: parent.width * (root.vm ? root.vm.usageFraction : 0)
                            height: parent.height
                            color: root.vm ? root.colorOf(root.vm.usageFillColor) : root.tokens.ok
                        }
                    }

                    Loader {
                        active: root.vm !== null && root.vm.usageThrottled !== ""
                        visible: active
                        sourceComponent: OstrelLabel {
                            size: 12
                            color: root.tokens.danger
                            text: root.vm ? root.vm.usageThrottled : ""
                        }
                    }
                }
            }

            // The egress row; opens the locations list.
            Rectangle {
                objectName: "vpn-egress-row"
                width: parent.width
                height: 64
                radius: 12
                color: root.tokens.surface
                border.color: root.tokens.hairline
                border.width: 1

                Row {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    Item {
                        width: 32
                        height: 32
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            objectName: "vpn-egress-auto-icon"
                            visible: root.vm !== null && root.vm.egressAuto
                            anchors.fill: parent
                            radius: 16
                            color: root.tokens.accent
                            OstrelIcon {
                                anchors.centerIn: parent
                                name: OstrelIconName.Zap
                                size: 16
                                color: "white"
                            }
                        }
                        // The flag and the emoji are built only for the egress they show.
                        Loader {
                            active: root.vm !== null && !root.vm.egressAuto && root.vm.egressCountry !== ""
                            visible: active
                            anchors.centerIn: parent
                            source: "VpnEgressFlag.qml"
                            onLoaded: item.vm = Qt.binding(() => root.vm)
                        }
                        // Without a country: the globe as a plain icon, or the dash.
                        OstrelIcon {
                            objectName: "vpn-egress-globe"
                            visible: root.vm !== null && !root.vm.egressAuto && root.vm.egressCountry === "" && root.vm.egressGlobe
                            anchors.centerIn: parent
                            name: OstrelIconName.Globe
                            size: 24
                            color: root.tokens.ink50
                        }
                        OstrelLabel {
                            visible: root.vm !== null && !root.vm.egressAuto && root.vm.egressCountry === "" && !root.vm.egressGlobe
                            anchors.centerIn: parent
                            size: 24
                            text: root.vm ? root.vm.egressFlag : ""
                        }
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: root.width - 40 - 28 - 44 - egressEnd.width - 24
                        spacing: 2
                        OstrelLabel {
                            width: parent.width
                            mono: true
                            size: 10
                            elide: Text.ElideRight
                            color: root.tokens.ink50
                            text: root.vm ? root.vm.egressEyebrow : ""
                        }
                        OstrelLabel {
                            objectName: "vpn-egress-main"
                            visible: !(root.vm && root.vm.egressMainFlag)
                            width: parent.width
                            size: 15
                            weight: 600
                            elide: Text.ElideRight
                            color: root.vm && root.vm.egressMainMuted ? root.tokens.ink50 : root.tokens.ink
                            text: root.vm ? root.vm.egressMain : ""
                        }
                        // "Fastest · <flag> Amsterdam": the flag is a badge between the texts.
                        Row {
                            objectName: "vpn-egress-main-flagged"
                            visible: !!(root.vm && root.vm.egressMainFlag)
                            width: parent.width
                            spacing: 5
                            Accessible.role: Accessible.StaticText
                            Accessible.name: root.vm ? root.vm.egressMain : ""
                            OstrelLabel {
                                id: mainBefore
                                size: 15
                                weight: 600
                                color: root.tokens.ink
                                text: root.vm ? root.vm.egressMainBefore : ""
                            }
                            Item {
                                width: 18
                                height: mainBefore.height
                                Loader {
                                    objectName: "vpn-egress-main-badge"
                                    active: root.vm !== null && root.vm.egressMainFlag && root.vm.egressMainCountry !== ""
                                    visible: active
                                    anchors.centerIn: parent
                                    source: "VpnInlineFlag.qml"
                                    onLoaded: item.country = Qt.binding(() => root.vm ? root.vm.egressMainCountry : "")
                                }
                                OstrelIcon {
                                    visible: root.vm !== null && root.vm.egressMainCountry === ""
                                    anchors.centerIn: parent
                                    name: OstrelIconName.Globe
                                    size: 14
                                    color: root.tokens.ink50
                                }
                            }
                            OstrelLabel {
                                width: Math.max(0, parent.width - mainBefore.width - 18 - 10)
                                size: 15
                                weight: 600
                                elide: Text.ElideRight
                                color: root.tokens.ink
                                text: root.vm ? root.vm.egressMainAfter : ""
                            }
                        }
                    }
                }

                Row {
                    id: egressEnd
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    OstrelLabel {
                        visible: text !== ""
                        mono: true
                        size: 12
                        color: root.tokens.ok
                        text: root.vm ? root.vm.egressPing : ""
                    }
                    OstrelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: OstrelIconName.ChevRight
                        size: 14
                        color: root.tokens.ink50
                    }
                }

                OstrelPressable { anchors.fill: parent; onActivated: root.vm.openLocations() }
            }

            Loader {
                width: parent.width
                active: root.vm !== null && root.vm.devMode && root.vm.logPanel !== null
                visible: active
                source: "VpnLogPanel.qml"
                onLoaded: item.vm = Qt.binding(() => root.vm ? root.vm.logPanel : null)
            }
        }
    }
}
