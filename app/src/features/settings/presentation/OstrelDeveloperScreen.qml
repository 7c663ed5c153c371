import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/developer": hidden settings, network tools, diagnostics and the granted
// features. Its rules live in DeveloperScreenModel; the DNS and proxy-mode sheets are below.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.developerModel(root)

    objectName: "developerScreen"

    function openDnsSheet() {
        OstrelDialogs.showScrollSheet(root, dnsSheet, {}, {}, function(result) {})
    }
    function openModeSheet() {
        OstrelDialogs.showScrollSheet(root, modeSheet, {}, {}, function(result) {})
    }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: "Developer"
        onBack: root.vm.back()
        trailing: Component {
            OstrelChip {
                label: "DEV"
                chipColor: root.tokens.lime
            }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            width: parent.width
            spacing: 0

            OstrelSectionHeader { text: "Hidden settings" }

            Item {
                x: 20
                width: parent.width - 40
                height: hidden.height

                OstrelCard {
                    id: hidden

                    OstrelRow {
                        objectName: "dev.language"
                        icon: OstrelIconName.Globe
                        title: root.vm.texts.language
                        subtitle: root.vm.languageSubtitle
                        action: function() { root.vm.open("/settings/language") }
                    }
                    OstrelRow {
                        objectName: "dev.proxyMode"
                        icon: OstrelIconName.Globe
                        title: root.vm.texts.proxyMode
                        value: root.vm.proxyModeValue
                        action: function() { root.openModeSheet() }
                    }
                    OstrelRow {
                        objectName: "dev.ipv6"
                        icon: OstrelIconName.Globe
                        title: root.vm.texts.ipv6Title
                        subtitle: root.vm.texts.ipv6Subtitle
                        trailing: Component {
                            OstrelToggle {
                                objectName: "dev.ipv6.toggle"
                                value: root.vm.ipv6
                                semanticLabel: root.vm.texts.ipv6Title
                                action: (next) => root.vm.setIpv6(next)
                            }
                        }
                    }
                    OstrelRow {
                        objectName: "dev.dns"
                        icon: OstrelIconName.Settings
                        title: root.vm.texts.dnsTitle
                        value: root.vm.dnsValue
                        action: function() { root.openDnsSheet() }
                    }
                    OstrelRow {
                        objectName: "dev.blocklist"
                        icon: OstrelIconName.Shield
                        title: root.vm.texts.blocklistTitle
                        value: root.vm.blockedCount
                        action: function() { root.vm.open("/settings/vpn-blocklist") }
                    }
                    OstrelRow {
                        objectName: "dev.rules"
                        icon: OstrelIconName.Settings
                        title: root.vm.texts.rulesTitle
                        value: root.vm.rulesValue
                        action: function() { root.vm.open("/settings/vpn-rules") }
                    }
                    OstrelRow {
                        objectName: "dev.checkUpdates"
                        icon: OstrelIconName.Refresh
                        title: root.vm.texts.checkUpdates
                        last: true
                        action: function() { root.vm.checkForUpdates(root) }
                    }
                }
            }

            // What the desktop tunnel leaves out.
            OstrelLabel {
                objectName: "dev.desktopNote"
                x: 20
                width: parent.width - 40
                topPadding: 8
                size: 12
                wrapMode: Text.Wrap
                color: root.tokens.ink50
                text: root.vm.texts.desktopNote
            }

            OstrelSectionHeader { text: "Network tools" }

            Item {
                x: 20
                width: parent.width - 40
                height: tools.height

                OstrelCard {
                    id: tools

                    OstrelRow {
                        icon: OstrelIconName.Signal
                        title: "Wi-Fi signal"
                        action: function() { root.vm.open("/settings/developer/signal") }
                    }
                    OstrelRow {
                        icon: OstrelIconName.Zap
                        title: "TCP/UDP transport"
                        action: function() { root.vm.open("/settings/developer/transport") }
                    }
                    OstrelRow {
                        objectName: "dev.speedLimits"
                        icon: OstrelIconName.Zap
                        title: "Speed limits"
                        last: true
                        action: function() { root.vm.open("/settings/developer/speed-limits") }
                    }
                }
            }

            OstrelSectionHeader { text: "Diagnostics" }

            Item {
                x: 20
                width: parent.width - 40
                height: diagnostics.height

                OstrelCard {
                    id: diagnostics

                    OstrelRow {
                        objectName: "dev.row.diagnostics"
                        icon: OstrelIconName.Settings
                        title: "VPN diagnostics"
                        last: true
                        action: function() { root.vm.open("/settings/vpn-diagnostics") }
                    }
                }
            }

            OstrelSectionHeader {
                visible: root.vm.adminRows.length > 0
                text: "Admin-only features"
            }

            Item {
                visible: root.vm.adminRows.length > 0
                x: 20
                width: parent.width - 40
                height: admin.height

                OstrelCard {
                    id: admin

                    Repeater {
                        model: root.vm.adminRows

                        OstrelRow {
                            required property var modelData
                            required property int index

                            objectName: "dev-admin-" + modelData.id
                            icon: modelData.icon
                            title: modelData.title
                            last: index === root.vm.adminRows.length - 1
                            action: function() { root.vm.open(modelData.route) }
                        }
                    }
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    // The sheets' frame: the surface, its top hairline and the grab handle.
    component SheetBody: Item {
        id: body

        default property alias content: inner.data
        property var controller
        property var dialog

        OstrelTheme.tokens: root.tokens
        implicitHeight: inner.implicitHeight + 52

        Rectangle {
            anchors.fill: parent
            color: root.tokens.surface

            Rectangle {
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            Rectangle {
                y: 14
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: root.tokens.hairline
            }
        }

        Column {
            id: inner

            x: 20
            y: 34
            width: parent.width - 40
            spacing: 0
        }
    }

    Component {
        id: modeSheet

        SheetBody {
            id: mode

            objectName: "dev.modeSheet"

            OstrelLabel {
                width: parent.width
                size: 20
                weight: 700
                text: root.vm.texts.modeTitle
            }

            Item { width: 1; height: 6 }

            OstrelLabel {
                width: parent.width
                size: 13
                wrapMode: Text.Wrap
                color: root.tokens.ink72
                text: root.vm.texts.modeDescription + " " + root.vm.texts.keptNotUsed
            }

            Item { width: 1; height: 16 }

            Repeater {
                model: [
                    { mode: 0, title: root.vm.texts.optimizedNetwork, body: root.vm.texts.optimizedNetworkDesc },
                    { mode: 2, title: root.vm.texts.fullGlobal, body: root.vm.texts.fullGlobalDesc }
                ]

                Item {
                    id: option

                    required property var modelData

                    readonly property bool marked: root.vm.routingMode === option.modelData.mode

                    width: mode.width - 40
                    height: card.height + 10

                    OstrelPressable {
                        id: card

                        objectName: "dev.mode." + option.modelData.mode
                        width: parent.width
                        height: optionText.implicitHeight + 28
                        onActivated: {
                            const chosen = option.modelData.mode
                            mode.dialog.close()
                            root.vm.chooseRoutingMode(chosen)
                        }

                        Rectangle {
                            anchors.fill: parent
                            color: option.marked ? Qt.rgba(1, 0.259, 0, 0.08) : root.tokens.surface2
                            border.width: 1
                            border.color: option.marked ? root.tokens.accent : root.tokens.hairline
                        }

                        Rectangle {
                            id: radio

                            x: 14
                            y: 16
                            width: 16
                            height: 16
                            radius: 8
                            color: "transparent"
                            border.width: 1.5
                            border.color: option.marked ? root.tokens.accent : root.tokens.ink50

                            Rectangle {
                                visible: option.marked
                                anchors.centerIn: parent
                                width: 8
                                height: 8
                                radius: 4
                                color: root.tokens.accent
                            }
                        }

                        Column {
                            id: optionText

                            anchors.left: radio.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            y: 14
                            spacing: 4

                            OstrelLabel {
                                width: parent.width
                                size: 15
                                weight: 600
                                text: option.modelData.title
                            }

                            OstrelLabel {
                                width: parent.width
                                size: 12
                                wrapMode: Text.Wrap
                                color: root.tokens.ink50
                                text: option.modelData.body
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: dnsSheet

        SheetBody {
            id: dns

            property var editor: SettingsScreens.dnsEditorModel(dns)

            objectName: "dev.dnsSheet"

            OstrelLabel {
                width: parent.width
                size: 20
                weight: 700
                text: dns.editor.texts.title
            }

            Item { width: 1; height: 6 }

            OstrelLabel {
                width: parent.width
                size: 13
                wrapMode: Text.Wrap
                color: root.tokens.ink72
                text: dns.editor.texts.description
            }

            Item { width: 1; height: 14 }

            OstrelInput {
                objectName: "dev.dnsField"
                width: parent.width
                placeholder: dns.editor.texts.hint
                text: dns.editor.text
                error: dns.editor.error
                autocorrect: false
                onEdited: (text) => { dns.editor.text = text }
                onSubmitted: (text) => { if (dns.editor.save()) dns.dialog.close() }
            }

            Item { width: 1; height: 16 }

            Row {
                width: parent.width
                spacing: 10

                OstrelBtn {
                    width: (parent.width - 10) / 2
                    label: dns.editor.texts.reset
                    variant: OstrelBtnVariant.Outline
                    size: OstrelBtnSize.Md
                    action: function() { dns.editor.reset() }
                }

                OstrelBtn {
                    objectName: "dev.dnsSave"
                    width: (parent.width - 10) / 2
                    label: dns.editor.texts.save
                    variant: OstrelBtnVariant.Primary
                    size: OstrelBtnSize.Md
                    action: function() { if (dns.editor.save()) dns.dialog.close() }
                }
            }
        }
    }
}
