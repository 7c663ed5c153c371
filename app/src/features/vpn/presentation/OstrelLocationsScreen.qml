import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vpn

// "/vpn/locations": the fastest pick, developer, pasted and own servers and the account's
// regions. Its rules live in VpnLocationsModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "vpnLocationsScreen"

    function colorOf(name) {
        switch (name) {
        case "ok": return root.tokens.ok
        case "accent": return root.tokens.accent
        case "danger": return root.tokens.danger
        case "muted": return root.tokens.ink50
        case "ink72": return root.tokens.ink72
        default: return root.tokens.ink
        }
    }
    readonly property color chosenTint: Qt.rgba(1, 0x42 / 255, 0, root.tokens.mode === OstrelMode.Dark ? 0.08 : 0.06)

    Component.onCompleted: {
        if (!root.vm) {
            root.vm = VpnScreens.locationsModel(root)
            root.vm.view = root
        }
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    // A small mono caption with a count at its right.
    component SectionHeader: Item {
        property string text
        property string count
        property color color: root.tokens.ink50
        property color countColor: root.tokens.ink50
        width: parent ? parent.width : 0
        height: 22
        OstrelLabel { mono: true; size: 10; color: parent.color; text: parent.text; anchors.verticalCenter: parent.verticalCenter }
        OstrelLabel {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 10
            color: parent.countColor
            text: parent.count
        }
    }

    // A bordered box on the surface colour.
    component Box: Rectangle {
        default property alias rows: boxColumn.data
        property color borderColor: root.tokens.hairline
        width: parent ? parent.width : 0
        height: boxColumn.implicitHeight + 2
        radius: 12
        color: root.tokens.surface
        border.color: borderColor
        border.width: 1
        clip: true
        Column { id: boxColumn; x: 1; y: 1; width: parent.width - 2 }
    }

    component Message: OstrelLabel {
        width: parent ? parent.width - 28 : 0
        x: 14
        topPadding: 14
        bottomPadding: 14
        wrapMode: Text.Wrap
        size: 13
        color: root.tokens.ink50
    }

    component ChosenCheck: OstrelIcon {
        name: OstrelIconName.Check
        size: 14
        color: root.tokens.accent
    }

    Column {
        id: top
        width: parent.width

        OstrelNavBar {
            width: parent.width
            showBack: true
            title: root.vm ? root.vm.texts.title : ""
            onBack: root.vm.back()
            trailing: Component {
                Item {
                    objectName: "locations-add"
                    width: 40
                    height: 40
                    OstrelIcon { anchors.centerIn: parent; name: OstrelIconName.Plus; size: 20; color: root.tokens.accent }
                    TapHandler { onTapped: root.vm.add() }
                }
            }
        }

        Rectangle {
            x: 20
            width: parent.width - 40
            height: 44
            radius: 10
            color: root.tokens.surface
            border.color: root.tokens.hairline
            border.width: 1
            OstrelIcon {
                id: searchIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.Search
                size: 16
                color: root.tokens.ink50
            }
            TextInput {
                id: searchInput
                objectName: "locations-search"
                anchors.left: searchIcon.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                font: OstrelText.sans(15, -0.01, 400)
                color: root.tokens.ink
                clip: true
                onTextEdited: root.vm.search = text
                OstrelLabel {
                    visible: searchInput.text === ""
                    size: 15
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.texts.searchHint : ""
                }
            }
        }
        Item { width: 1; height: 8 }
    }

    Flickable {
        id: list
        objectName: "locations-list"
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: Math.max(content.implicitHeight + 40, height + 1)
        clip: true
        visible: root.vm !== null
        onDragEnded: if (contentY < -64 && root.vm) root.vm.refresh()

        OstrelSpinner {
            visible: root.vm !== null && root.vm.refreshing
            color: root.tokens.accent
            width: 18
            height: 18
            x: (list.width - width) / 2
            y: 4
        }

        Column {
            id: content
            x: 20
            y: root.vm && root.vm.refreshing ? 30 : 8
            width: list.width - 40
            spacing: 10

            // The smart header and the speed test.
            Item {
                width: parent.width
                height: 24
                // Short of room, the header gives way to the test-speed action.
                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (testSpeed.visible ? testSpeed.width + 8 : 0)
                    elide: Text.ElideRight
                    mono: true
                    size: 10
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.texts.smartHeader : ""
                }
                Row {
                    id: testSpeed
                    objectName: "locations-test-speed"
                    visible: root.vm !== null && root.vm.testSpeed.shown
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    readonly property color tint: root.vm && root.vm.testSpeed.enabled ? root.tokens.accent : root.tokens.ink50
                    OstrelSpinner {
                        visible: root.vm !== null && root.vm.testSpeed.running
                        width: 12
                        height: 12
                        color: root.tokens.accent
                    }
                    OstrelIcon {
                        visible: root.vm !== null && !root.vm.testSpeed.running
                        name: OstrelIconName.Zap
                        size: 12
                        color: parent.tint
                    }
                    OstrelLabel { mono: true; size: 10; weight: 600; color: parent.tint; text: root.vm ? root.vm.testSpeed.label : "" }
                    TapHandler { onTapped: root.vm.runTestSpeed() }
                }
            }

            OstrelLabel {
                objectName: "locations-disconnect-to-test"
                visible: root.vm !== null && root.vm.disconnectToTest
                size: 12
                color: root.tokens.ink50
                text: root.vm ? root.vm.texts.disconnectToTest : ""
            }

            // The smart tile.
            Rectangle {
                objectName: "locations-auto-tile"
                readonly property var tile: root.vm ? root.vm.tile : ({})
                width: parent.width
                height: 64
                radius: 12
                color: tile.chosen ? root.chosenTint : root.tokens.surface
                border.color: tile.chosen ? root.tokens.accent : root.tokens.hairline
                border.width: 1

                Rectangle {
                    id: badge
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: parent.tile.hasNode ? root.tokens.accent : root.tokens.ink30
                    OstrelIcon { anchors.centerIn: parent; name: OstrelIconName.Zap; size: 16; color: "white" }
                }
                Column {
                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: tileEnd.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    OstrelLabel {
                        size: 15
                        weight: 600
                        color: parent.parent.tile.hasNode ? root.tokens.ink : root.tokens.ink50
                        text: parent.parent.tile.title || ""
                    }
                    OstrelLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        mono: true
                        size: 11
                        color: root.tokens.ink50
                        text: parent.parent.tile.second || ""
                    }
                }
                Item {
                    id: tileEnd
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(cta.width, 16)
                    height: 24
                    readonly property string kind: parent.tile.trailing || "none"
                    ChosenCheck { visible: tileEnd.kind === "check"; anchors.centerIn: parent }
                    OstrelIcon { visible: tileEnd.kind === "chev"; anchors.centerIn: parent; name: OstrelIconName.ChevRight; size: 14; color: root.tokens.ink50 }
                    OstrelSpinner { visible: tileEnd.kind === "spinner"; anchors.centerIn: parent; width: 14; height: 14; color: root.tokens.ink50 }
                    Rectangle {
                        id: cta
                        visible: tileEnd.kind === "cta"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: visible ? ctaLabel.implicitWidth + 16 : 0
                        height: 24
                        color: "transparent"
                        border.color: root.tokens.accent
                        border.width: 1
                        OstrelLabel { id: ctaLabel; anchors.centerIn: parent; mono: true; size: 10; weight: 600; color: root.tokens.accent; text: tileEnd.parent.tile.cta || "" }
                        TapHandler { onTapped: root.vm.signIn() }
                    }
                }
                TapHandler {
                    enabled: parent.tile.tappable === true
                    onTapped: root.vm.selectAutoFastest()
                }
            }

            // Developer test servers.
            Column {
                visible: root.vm !== null && root.vm.devSection.shown
                width: parent.width
                spacing: 6
                SectionHeader { text: root.vm ? root.vm.texts.devHeader : ""; count: root.vm ? root.vm.devSection.count : ""; color: root.tokens.accent }
                Box {
                    Repeater {
                        model: root.vm ? root.vm.devSection.rows : []
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "dev-server-" + modelData.id
                            width: parent.width
                            height: 56
                            color: modelData.chosen ? root.chosenTint : "transparent"
                            Rectangle {
                                id: chip
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: chipText.implicitWidth + 10
                                height: 20
                                color: "transparent"
                                border.color: root.tokens.accent
                                OstrelLabel { id: chipText; anchors.centerIn: parent; mono: true; size: 9; color: root.tokens.accent; text: modelData.protocol }
                            }
                            Column {
                                anchors.left: chip.right
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                Row {
                                    spacing: 6
                                    OstrelLabel { size: 14; text: modelData.title }
                                    ChosenCheck { visible: modelData.chosen }
                                }
                                OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: modelData.second }
                            }
                            TapHandler { onTapped: root.vm.selectDev(modelData.id) }
                        }
                    }
                }
            }

            // Pasted links.
            Column {
                id: localCol
                visible: root.vm !== null && root.vm.localSection.shown
                width: parent.width
                spacing: 6
                readonly property var section: root.vm ? root.vm.localSection : ({})
                SectionHeader { text: localCol.section.header || ""; count: localCol.section.count || ""; color: root.tokens.accent }
                Box {
                    borderColor: localCol.section.state === "error" ? root.tokens.danger : root.tokens.hairline
                    Message {
                        visible: localCol.section.state === "error" || localCol.section.state === "message"
                        color: localCol.section.state === "error" ? root.tokens.danger : root.tokens.ink50
                        text: localCol.section.message || ""
                    }
                    Item {
                        visible: localCol.section.state === "loading"
                        width: parent.width
                        height: visible ? 48 : 0
                        OstrelSpinner { anchors.centerIn: parent; width: 16; height: 16 }
                    }
                    Repeater {
                        model: localCol.section.state === "rows" ? localCol.section.rows : []
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "local-server-" + modelData.id
                            width: parent.width
                            height: 56
                            color: modelData.chosen ? root.chosenTint : "transparent"
                            Column {
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 60
                                Row {
                                    spacing: 6
                                    OstrelLabel { size: 14; elide: Text.ElideRight; text: modelData.title }
                                    ChosenCheck { visible: modelData.chosen }
                                }
                                OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: modelData.second }
                            }
                            TapHandler { onTapped: root.vm.selectLocal(modelData.id) }
                            Item {
                                objectName: "local-remove-" + modelData.id
                                anchors.right: parent.right
                                width: 44
                                height: parent.height
                                OstrelIcon { anchors.centerIn: parent; name: OstrelIconName.X; size: 14; color: root.tokens.ink50 }
                                TapHandler { onTapped: root.vm.removeLocal(modelData.id) }
                            }
                        }
                    }
                }
            }

            // Own servers.
            Column {
                id: byoCol
                visible: root.vm !== null && root.vm.byoSection.shown && root.vm.byoSection.state !== "none"
                width: parent.width
                spacing: 6
                readonly property var section: root.vm ? root.vm.byoSection : ({})
                SectionHeader { text: byoCol.section.header || ""; count: byoCol.section.count || ""; countColor: root.tokens.ok }
                Box {
                    borderColor: byoCol.section.state === "error" ? root.tokens.danger : root.tokens.hairline
                    Message {
                        visible: byoCol.section.state === "error" || byoCol.section.state === "message"
                        color: byoCol.section.state === "error" ? root.tokens.danger : root.tokens.ink50
                        text: byoCol.section.message || ""
                        TapHandler {
                            enabled: byoCol.section.state === "error"
                            onTapped: root.vm.retryOwnServers()
                        }
                    }
                    Repeater {
                        model: byoCol.section.state === "rows" ? byoCol.section.rows : []
                        delegate: OstrelSwipeRow {
                            required property var modelData
                            objectName: "byo-swipe-" + modelData.id
                            rowKey: "byo-row-" + modelData.id
                            firstActionKey: "byo-rename-" + modelData.id
                            secondActionKey: "byo-delete-" + modelData.id
                            firstLabel: root.vm.texts.rename
                            secondLabel: root.vm.texts["delete"]
                            width: parent.width
                            height: 56
                            onTapped: root.vm.selectByoNode(modelData.id)
                            onFirstTriggered: root.vm.renameByoNode(modelData.id)
                            onSecondTriggered: root.vm.deleteByoNode(modelData.id)

                            Rectangle {
                                anchors.fill: parent
                                color: modelData.chosen ? root.chosenTint : root.tokens.surface
                                readonly property color tint: modelData.ready ? root.tokens.ok : root.tokens.ink50
                                Rectangle {
                                    id: mine
                                    objectName: "byo-mine-" + modelData.id
                                    x: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: mineText.implicitWidth + 10
                                    height: 20
                                    color: "transparent"
                                    border.color: parent.tint
                                    OstrelLabel { id: mineText; anchors.centerIn: parent; mono: true; size: 9; color: parent.parent.tint; text: root.vm.texts.mine }
                                }
                                Column {
                                    anchors.left: mine.right
                                    anchors.leftMargin: 10
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    Row {
                                        spacing: 6
                                        OstrelLabel { size: 14; elide: Text.ElideRight; color: modelData.ready ? root.tokens.ink : root.tokens.ink50; text: modelData.title }
                                        ChosenCheck { visible: modelData.chosen }
                                    }
                                    OstrelLabel { visible: text !== ""; mono: true; size: 10; color: root.tokens.ink50; text: modelData.second }
                                }
                            }
                        }
                    }
                }
                OstrelLabel {
                    visible: byoCol.section.state === "rows"
                    size: 11
                    color: root.tokens.ink50
                    text: byoCol.section.hint || ""
                }
            }

            // The account's regions.
            Column {
                id: meCol
                width: parent.width
                spacing: 6
                readonly property var section: root.vm ? root.vm.meSection : ({})
                SectionHeader { text: meCol.section.header || "" }
                Box {
                    borderColor: meCol.section.state === "error" ? root.tokens.danger : root.tokens.hairline
                    Column {
                        objectName: "locations-services-error"
                        visible: meCol.section.state === "error"
                        x: 14
                        width: parent.width - 28
                        topPadding: 12
                        bottomPadding: 12
                        spacing: 4
                        OstrelLabel { mono: true; size: 11; color: root.tokens.danger; text: meCol.section.errorTitle || "" }
                        OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 13; color: root.tokens.ink72; text: meCol.section.errorBody || "" }
                    }
                    Item {
                        visible: meCol.section.state === "loading"
                        width: parent.width
                        height: visible ? 48 : 0
                        OstrelSpinner { anchors.centerIn: parent; width: 16; height: 16 }
                    }
                    Message {
                        visible: meCol.section.state === "message"
                        text: meCol.section.message || ""
                    }
                    Repeater {
                        model: meCol.section.state === "rows" ? meCol.section.rows : []
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "me-node-" + modelData.id
                            width: parent.width
                            height: 56
                            color: modelData.chosen ? root.chosenTint : "transparent"
                            // A kind this device cannot dial stays listed, dimmed.
                            opacity: modelData.dialable ? 1 : 0.4
                            Rectangle {
                                visible: index > 0
                                width: parent.width
                                height: 1
                                color: root.tokens.hairline
                            }
                            Item {
                                id: flagBox
                                x: 14
                                width: 30
                                height: 22
                                anchors.verticalCenter: parent.verticalCenter
                                EsimFlag {
                                    visible: modelData.flagCode !== ""
                                    anchors.fill: parent
                                    radius: 3
                                    countries: modelData.flagCode !== "" ? [modelData.flagCode] : []
                                }
                                // A place without a country: the globe as a plain icon.
                                OstrelIcon {
                                    visible: modelData.flagCode === ""
                                    anchors.centerIn: parent
                                    name: OstrelIconName.Globe
                                    size: 18
                                    color: root.tokens.ink50
                                }
                            }
                            Column {
                                anchors.left: flagBox.right
                                anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 200
                                Row {
                                    spacing: 6
                                    OstrelLabel { size: 14; elide: Text.ElideRight; text: modelData.title }
                                    ChosenCheck { visible: modelData.chosen }
                                }
                                OstrelLabel { visible: modelData.code !== ""; mono: true; size: 10; color: root.tokens.ink50; text: modelData.code }
                            }
                            Rectangle {
                                objectName: "me-load-" + modelData.id
                                visible: modelData.hasLoad
                                anchors.right: latencyBox.left
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 36
                                height: 3
                                color: root.tokens.surface2
                                Rectangle {
                                    width: parent.width * modelData.load
                                    height: parent.height
                                    color: root.colorOf(modelData.loadColor)
                                }
                            }
                            Item {
                                id: latencyBox
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 64
                                height: 20
                                OstrelSpinner {
                                    visible: modelData.latency.kind === "spinner"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12
                                    height: 12
                                }
                                OstrelLabel {
                                    objectName: "me-latency-" + modelData.id
                                    visible: modelData.latency.kind === "text"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    mono: true
                                    size: 12
                                    color: root.colorOf(modelData.latency.color || "")
                                    text: modelData.latency.text || ""
                                }
                            }
                            TapHandler { onTapped: root.vm.selectMeNode(modelData.id) }
                        }
                    }
                }
            }
        }
    }
}
