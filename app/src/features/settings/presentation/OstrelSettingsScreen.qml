import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings": the settings home. Its rules (which rows, their texts, the developer streak,
// the sign-out) live in SettingsHomeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.homeModel(root)

    objectName: "settingsScreen"

    function openResetSheet() {
        OstrelDialogs.showScrollSheet(root, resetSheet, {}, {}, function(result) {})
    }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onResetSheetRequested() { root.openResetSheet() }
    }

    // Signed out: the title and the reset alone.
    Column {
        objectName: "settings.signedOut"
        visible: !root.vm.signedIn
        x: 20
        y: 24
        width: parent.width - 40
        spacing: 24

        OstrelLabel {
            width: parent.width
            size: 28
            weight: 700
            letter: -0.03
            text: root.vm.texts.title
        }

        OstrelBtn {
            objectName: "settings.signedOutReset"
            width: parent.width
            label: root.vm.texts.resetVpn
            variant: OstrelBtnVariant.Primary
            size: OstrelBtnSize.Lg
            action: function() { root.openResetSheet() }
        }
    }

    Item {
        id: header

        visible: root.vm.signedIn
        width: parent.width
        height: 64

        OstrelLabel {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            size: 28
            weight: 700
            letter: -0.03
            text: root.vm.texts.title
        }
    }

    Flickable {
        id: list

        visible: root.vm.signedIn
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column

            x: 20
            width: list.width - 40
            spacing: 0

            // The profile card, or its skeleton while the profile first loads.
            OstrelPressable {
                objectName: "settings.profileCard"
                width: parent.width
                height: 68
                pressable: !root.vm.profileLoading
                onActivated: root.vm.openProfile()
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.name
                Accessible.onPressAction: root.vm.openProfile()

                Rectangle {
                    anchors.fill: parent
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline
                }

                Rectangle {
                    id: avatar

                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    color: root.vm.profileLoading ? root.tokens.surface2 : root.tokens.accent

                    Text {
                        objectName: "settings.initials"
                        visible: !root.vm.profileLoading
                        anchors.centerIn: parent
                        text: root.vm.initials
                        textFormat: Text.PlainText
                        color: "white"
                        font: OstrelText.sans(15, 0, 700)
                    }
                }

                Column {
                    visible: root.vm.profileLoading
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Rectangle { width: 120; height: 12; color: root.tokens.surface2 }
                    Rectangle { width: 180; height: 10; color: root.tokens.surface2 }
                }

                Column {
                    visible: !root.vm.profileLoading
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    OstrelLabel {
                        objectName: "settings.name"
                        width: parent.width
                        size: 15
                        weight: 600
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.vm.name
                    }

                    OstrelLabel {
                        width: parent.width
                        mono: true
                        size: 11
                        color: root.tokens.ink50
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.vm.email
                    }
                }

                OstrelIcon {
                    id: chevron

                    visible: !root.vm.profileLoading
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.ChevRight
                    size: 16
                    color: root.tokens.ink30
                }

            }

            // A handful of sections, each a handful of rows: a change of one row changes that
            // row's item alone.
            Repeater {
                model: root.vm.sections

                Column {
                    id: sectionColumn

                    required property string key
                    required property string title
                    required property var rows

                    objectName: "settings.section." + key
                    width: column.width

                    Item {
                        width: parent.width
                        height: caption.implicitHeight + 26

                        Text {
                            id: caption

                            y: 18
                            width: parent.width
                            text: sectionColumn.title
                            textFormat: Text.PlainText
                            color: root.tokens.ink50
                            font: OstrelText.mono(9, 0.18)
                        }
                    }

                    Rectangle {
                        width: parent.width
                        height: sectionRows.implicitHeight + 2
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            id: sectionRows

                            x: 1
                            y: 1
                            width: parent.width - 2

                            Repeater {
                                model: sectionColumn.rows

                                SettingsIconRow {
                                    required property var row

                                    spec: row
                                }
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 16 }

            Item {
                width: parent.width
                height: 40

                OstrelPressable {
                    objectName: "settings.signOut"
                    anchors.centerIn: parent
                    width: signOutText.implicitWidth + 32
                    height: 40
                    pressable: !root.vm.signingOut
                    onActivated: root.vm.signOut(root)
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.signOut
                    Accessible.onPressAction: root.vm.signOut(root)

                    Text {
                        id: signOutText

                        visible: !root.vm.signingOut
                        anchors.centerIn: parent
                        text: root.vm.texts.signOut
                        textFormat: Text.PlainText
                        color: root.tokens.danger
                        font: OstrelText.sans(14, -0.01, 600)
                    }

                    OstrelSpinner {
                        visible: root.vm.signingOut
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        color: root.tokens.danger
                    }

                }
            }

            Item { width: 1; height: 6 }

            Item {
                width: parent.width
                height: 28

                OstrelPressable {
                    objectName: "settings.versionTap"
                    anchors.centerIn: parent
                    width: version.implicitWidth + 16
                    height: version.implicitHeight + 16
                    onActivated: root.vm.tapVersion(root)

                    Text {
                        id: version

                        objectName: "settings.version"
                        anchors.centerIn: parent
                        text: root.vm.versionText
                        textFormat: Text.PlainText
                        color: root.tokens.ink50
                        font: OstrelText.mono(9, 0.18)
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

    // One row of a section: the icon tile, title and subtitle, and the trailing element.
    component SettingsIconRow: OstrelPressable {
        id: row

        property var spec

        readonly property bool tapped: row.spec.trailing !== "segment"

        objectName: "settings.row." + row.spec.id
        width: parent ? parent.width : 0
        height: Math.max(56, texts.implicitHeight + 24)
        pressable: row.tapped
        ringOutset: 0
        onActivated: root.vm.tapRow(row.spec.id)
        Accessible.role: tapped ? Accessible.Button : Accessible.StaticText
        Accessible.name: row.spec.title
        Accessible.onPressAction: if (row.tapped) root.vm.tapRow(row.spec.id)

        Rectangle {
            anchors.fill: parent
            color: row.pressed ? Qt.rgba(1, 0.259, 0, 0.06) : "transparent"
        }

        Rectangle {
            id: tile

            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 4
            color: row.spec.tint === "danger" ? root.tokens.danger : root.tokens.surface2

            OstrelIcon {
                visible: row.spec.icon >= 0
                anchors.centerIn: parent
                name: row.spec.icon >= 0 ? row.spec.icon : 0
                size: 16
                color: row.spec.tint === "danger" ? "white" : root.tokens.ink
            }

            SettingsGlyph {
                visible: row.spec.icon < 0
                anchors.centerIn: parent
                width: 16
                height: 16
                name: row.spec.glyph
                size: 16
                color: row.spec.tint === "danger" ? "white" : root.tokens.ink
            }
        }

        Column {
            id: texts

            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: row.spec.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.tokens.ink
                font: OstrelText.sans(14, -0.01, 500)
            }

            Text {
                visible: row.spec.subtitle.length > 0
                width: parent.width
                text: row.spec.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.tokens.ink50
                font: OstrelText.sans(12, 0)
            }
        }

        Row {
            id: trailing

            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Text {
                visible: row.spec.trailing === "chevron" && row.spec.value.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.spec.value
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(12, 0)
            }

            OstrelDot {
                objectName: "settings-support-badge"
                visible: row.spec.trailing === "badge"
                anchors.verticalCenter: parent.verticalCenter
                semanticLabel: root.vm.texts.newReply
            }

            OstrelChip {
                visible: row.spec.trailing === "dev"
                anchors.verticalCenter: parent.verticalCenter
                label: "DEV"
                chipColor: root.tokens.lime
            }

            // The theme mode: system, light, dark.
            Row {
                visible: row.spec.trailing === "segment"
                anchors.verticalCenter: parent.verticalCenter

                Repeater {
                    model: [{ mode: 2, glyph: "monitor", name: "themeSystem" }, { mode: 1, glyph: "sun", name: "themeLight" },
                            { mode: 0, glyph: "moon", name: "themeDark" }]

                    OstrelPressable {
                        id: cell

                        required property var modelData

                        readonly property bool current: root.vm.themeMode === cell.modelData.mode

                        objectName: "settings.theme." + cell.modelData.glyph
                        width: 36
                        height: 30
                        iconOnly: true
                        onActivated: root.vm.setThemeMode(cell.modelData.mode, root)
                        Accessible.role: Accessible.Button
                        Accessible.name: root.vm.texts[cell.modelData.name]
                        Accessible.onPressAction: root.vm.setThemeMode(cell.modelData.mode, root)

                        Rectangle {
                            anchors.fill: parent
                            color: cell.current ? root.tokens.accent : "transparent"
                            border.width: 1
                            border.color: root.tokens.hairline
                        }

                        SettingsGlyph {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: cell.modelData.glyph
                            size: 16
                            color: cell.current ? "white" : root.tokens.ink50
                        }
                    }
                }
            }

            OstrelIcon {
                visible: row.spec.trailing === "chevron" || row.spec.trailing === "badge" || row.spec.trailing === "dev"
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.ChevRight
                size: 16
                color: root.tokens.ink30
            }
        }

        Rectangle {
            visible: !row.spec.last
            anchors.bottom: parent.bottom
            x: 14
            width: parent.width - 14
            height: 1
            color: root.tokens.hairline
        }
    }

    Component {
        id: resetSheet

        VpnResetSheet {
            tokens: root.tokens
        }
    }
}
