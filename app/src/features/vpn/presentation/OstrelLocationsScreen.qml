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

    // One part of a bordered box that the list builds row by row: the box's rounded top above
    // its first row and its bottom under its last; `bodyHeight` tall inside the border.
    component BoxPart: Item {
        id: part
        default property alias content: partBody.data
        property bool first: false
        property bool last: false
        property color borderColor: root.tokens.hairline
        property real bodyHeight: 0
        height: bodyHeight + (first ? 1 : 0) + (last ? 1 : 0)
        clip: true
        Rectangle {
            y: part.first ? 0 : -radius
            width: parent.width
            height: part.height + (part.first ? 0 : radius) + (part.last ? 0 : radius)
            radius: 12
            color: root.tokens.surface
        }
        Item {
            id: partBody
            x: 1
            y: part.first ? 1 : 0
            width: parent.width - 2
            height: part.bodyHeight
        }
        // Over the rows, whose own backgrounds would hide it.
        Rectangle {
            y: part.first ? 0 : -radius
            width: parent.width
            height: part.height + (part.first ? 0 : radius) + (part.last ? 0 : radius)
            radius: 12
            color: "transparent"
            border.color: part.borderColor
            border.width: 1
        }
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
                    OstrelPressable {
                        anchors.fill: parent
                        iconOnly: true
                        onActivated: root.vm.add()
                        Accessible.role: Accessible.Button
                        Accessible.name: root.vm ? root.vm.texts.add : ""
                    }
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
                activeFocusOnTab: true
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

    // The smart pick above the sections, which are one list built as it scrolls.
    OstrelListView {
        id: list
        objectName: "locations-list"
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.vm !== null
        model: root.vm ? root.vm.rows : null
        onDragEnded: if (originY - contentY > 64 && root.vm) root.vm.refresh()

        header: Item {
            width: list.width
            height: smart.y + smart.implicitHeight

            OstrelSpinner {
                visible: root.vm !== null && root.vm.refreshing
                color: root.tokens.accent
                width: 18
                height: 18
                x: (list.width - width) / 2
                y: 4
            }

            Column {
                id: smart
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
                    OstrelPressable {
                        id: testSpeed
                        objectName: "locations-test-speed"
                        visible: root.vm !== null && root.vm.testSpeed.shown
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: testSpeedRow.implicitWidth
                        height: testSpeedRow.implicitHeight
                        readonly property color tint: root.vm && root.vm.testSpeed.enabled ? root.tokens.accent : root.tokens.ink50
                        onActivated: root.vm.runTestSpeed()
                        Row {
                            id: testSpeedRow
                            spacing: 5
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
                                color: testSpeed.tint
                            }
                            OstrelLabel { mono: true; size: 10; weight: 600; color: testSpeed.tint; text: root.vm ? root.vm.testSpeed.label : "" }
                        }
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

                    // First, so that the sign-in button inside stands above it.
                    OstrelPressable {
                        anchors.fill: parent
                        pressable: parent.tile.tappable === true
                        onActivated: root.vm.selectAutoFastest()
                    }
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
                            OstrelPressable { anchors.fill: parent; onActivated: root.vm.signIn() }
                        }
                    }
                }
            }
        }

        footer: Item { width: 1; height: 32 }

        delegate: Item {
            id: entry

            required property var row

            objectName: "locations-row"
            // The gaps of a section: 10 above its header, 6 between the header, its box and its hint.
            readonly property real gap: row.kind === "header" ? 10 : (row.kind === "hint" || row.first === true) ? 6 : 0

            x: 20
            width: list.width - 40
            height: gap + part.height

            Loader {
                id: part
                y: entry.gap
                width: parent.width
                sourceComponent: {
                    switch (entry.row.kind) {
                    case "header": return header
                    case "hint": return hint
                    case "message": return message
                    case "loading": return loading
                    case "error": return servicesError
                    case "dev": return devServer
                    case "local": return localServer
                    case "byo": return ownServer
                    default: return serviceServer
                    }
                }
            }

            // A small mono caption with a count at its right.
            Component {
                id: header
                Item {
                    height: 22
                    OstrelLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 10
                        color: entry.row.color ? root.colorOf(entry.row.color) : root.tokens.ink50
                        text: entry.row.text
                    }
                    OstrelLabel {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 10
                        color: entry.row.countColor ? root.colorOf(entry.row.countColor) : root.tokens.ink50
                        text: entry.row.count
                    }
                }
            }

            Component {
                id: hint
                OstrelLabel {
                    size: 11
                    color: root.tokens.ink50
                    text: entry.row.text
                }
            }

            Component {
                id: message
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    borderColor: entry.row.border === "danger" ? root.tokens.danger : root.tokens.hairline
                    bodyHeight: messageText.implicitHeight
                    Message {
                        id: messageText
                        color: entry.row.color === "danger" ? root.tokens.danger : root.tokens.ink50
                        text: entry.row.text
                        OstrelPressable {
                            anchors.fill: parent
                            pressable: entry.row.retry === true
                            onActivated: root.vm.retryOwnServers()
                        }
                    }
                }
            }

            Component {
                id: loading
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    bodyHeight: 48
                    OstrelSpinner { anchors.centerIn: parent; width: 16; height: 16 }
                }
            }

            Component {
                id: servicesError
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    borderColor: root.tokens.danger
                    bodyHeight: notice.implicitHeight
                    Column {
                        id: notice
                        objectName: "locations-services-error"
                        x: 14
                        width: parent.width - 28
                        topPadding: 12
                        bottomPadding: 12
                        spacing: 4
                        OstrelLabel { mono: true; size: 11; color: root.tokens.danger; text: entry.row.title || "" }
                        OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 13; color: root.tokens.ink72; text: entry.row.body || "" }
                    }
                }
            }

            // A developer test server.
            Component {
                id: devServer
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    bodyHeight: 56
                    Rectangle {
                        objectName: "dev-server-" + entry.row.id
                        width: parent.width
                        height: 56
                        color: entry.row.chosen ? root.chosenTint : "transparent"
                        Rectangle {
                            id: chip
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: chipText.implicitWidth + 10
                            height: 20
                            color: "transparent"
                            border.color: root.tokens.accent
                            OstrelLabel { id: chipText; anchors.centerIn: parent; mono: true; size: 9; color: root.tokens.accent; text: entry.row.protocol }
                        }
                        Column {
                            anchors.left: chip.right
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            Row {
                                spacing: 6
                                OstrelLabel { size: 14; text: entry.row.title }
                                ChosenCheck { visible: entry.row.chosen }
                            }
                            OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: entry.row.second }
                        }
                        OstrelPressable { anchors.fill: parent; ringOutset: 0; onActivated: root.vm.selectDev(entry.row.id) }
                    }
                }
            }

            // A pasted link.
            Component {
                id: localServer
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    bodyHeight: 56
                    Rectangle {
                        objectName: "local-server-" + entry.row.id
                        width: parent.width
                        height: 56
                        color: entry.row.chosen ? root.chosenTint : "transparent"
                        Column {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 60
                            Row {
                                spacing: 6
                                OstrelLabel { size: 14; elide: Text.ElideRight; text: entry.row.title }
                                ChosenCheck { visible: entry.row.chosen }
                            }
                            OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: entry.row.second }
                        }
                        OstrelPressable { anchors.fill: parent; ringOutset: 0; onActivated: root.vm.selectLocal(entry.row.id) }
                        Item {
                            objectName: "local-remove-" + entry.row.id
                            anchors.right: parent.right
                            width: 44
                            height: parent.height
                            OstrelIcon { anchors.centerIn: parent; name: OstrelIconName.X; size: 14; color: root.tokens.ink50 }
                            OstrelPressable {
                                anchors.fill: parent
                                iconOnly: true
                                onActivated: root.vm.removeLocal(entry.row.id)
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.remove
                            }
                        }
                    }
                }
            }

            // An own server, swiped for its rename and delete.
            Component {
                id: ownServer
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    bodyHeight: 56
                    OstrelSwipeRow {
                        objectName: "byo-swipe-" + entry.row.id
                        rowKey: "byo-row-" + entry.row.id
                        firstActionKey: "byo-rename-" + entry.row.id
                        secondActionKey: "byo-delete-" + entry.row.id
                        firstLabel: entry.row.rename
                        secondLabel: entry.row["delete"]
                        width: parent.width
                        height: 56
                        onTapped: root.vm.selectByoNode(entry.row.id)
                        onFirstTriggered: root.vm.renameByoNode(entry.row.id)
                        onSecondTriggered: root.vm.deleteByoNode(entry.row.id)

                        Rectangle {
                            anchors.fill: parent
                            color: entry.row.chosen ? root.chosenTint : root.tokens.surface
                            readonly property color tint: entry.row.ready ? root.tokens.ok : root.tokens.ink50
                            Rectangle {
                                id: mine
                                objectName: "byo-mine-" + entry.row.id
                                x: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: mineText.implicitWidth + 10
                                height: 20
                                color: "transparent"
                                border.color: parent.tint
                                OstrelLabel { id: mineText; anchors.centerIn: parent; mono: true; size: 9; color: parent.parent.tint; text: entry.row.mine }
                            }
                            Column {
                                anchors.left: mine.right
                                anchors.leftMargin: 10
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                Row {
                                    spacing: 6
                                    OstrelLabel { size: 14; elide: Text.ElideRight; color: entry.row.ready ? root.tokens.ink : root.tokens.ink50; text: entry.row.title }
                                    ChosenCheck { visible: entry.row.chosen }
                                }
                                OstrelLabel { visible: text !== ""; mono: true; size: 10; color: root.tokens.ink50; text: entry.row.second }
                            }
                        }
                    }
                }
            }

            // One of the account's regions.
            Component {
                id: serviceServer
                BoxPart {
                    first: entry.row.first
                    last: entry.row.last
                    bodyHeight: 56
                    Rectangle {
                        objectName: "me-node-" + entry.row.id
                        width: parent.width
                        height: 56
                        color: entry.row.chosen ? root.chosenTint : "transparent"
                        // A kind this device cannot dial stays listed, dimmed.
                        opacity: entry.row.dialable ? 1 : 0.4
                        Rectangle {
                            visible: !entry.row.first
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
                                visible: entry.row.flagCode !== ""
                                anchors.fill: parent
                                radius: 3
                                countries: entry.row.flagCode !== "" ? [entry.row.flagCode] : []
                            }
                            // A place without a country: the globe as a plain icon.
                            OstrelIcon {
                                visible: entry.row.flagCode === ""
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
                                OstrelLabel { size: 14; elide: Text.ElideRight; text: entry.row.title }
                                ChosenCheck { visible: entry.row.chosen }
                            }
                            OstrelLabel { visible: entry.row.code !== ""; mono: true; size: 10; color: root.tokens.ink50; text: entry.row.code }
                        }
                        Rectangle {
                            objectName: "me-load-" + entry.row.id
                            visible: entry.row.hasLoad
                            anchors.right: latencyBox.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 36
                            height: 3
                            color: root.tokens.surface2
                            Rectangle {
                                width: parent.width * entry.row.load
                                height: parent.height
                                color: root.colorOf(entry.row.loadColor)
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
                                visible: entry.row.latency.kind === "spinner"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                            }
                            OstrelLabel {
                                objectName: "me-latency-" + entry.row.id
                                visible: entry.row.latency.kind === "text"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                mono: true
                                size: 12
                                color: root.colorOf(entry.row.latency.color || "")
                                text: entry.row.latency.text || ""
                            }
                        }
                        OstrelPressable { anchors.fill: parent; ringOutset: 0; onActivated: root.vm.selectMeNode(entry.row.id) }
                    }
                }
            }
        }
    }
}
