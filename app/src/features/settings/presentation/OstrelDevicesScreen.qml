import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/devices": the seats of the plan, this device, the linked devices with their
// details, and signing out. Its rules live in DevicesScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.devicesModel(root)

    objectName: "devicesScreen"

    function openRevokeOthers() {
        root.vm.openRevokeOthers()
        OstrelDialogs.showScrollSheet(root, revokeOthersSheet, {}, {}, function(result) {})
    }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
    }

    OstrelAsyncRetry {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        model: root.vm.retry

        // The devices are built as they scroll; each group's card is drawn row by row.
        OstrelListView {
            id: list

            objectName: "devices.list"
            anchors.fill: parent
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            model: root.vm.rows

            header: Column {
                x: 20
                width: list.width - 40
                topPadding: 12
                spacing: 0

                // The header card.
                Rectangle {
                    objectName: "devices.headerCard"
                    width: parent.width
                    height: header.implicitHeight + 32
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline

                    Column {
                        id: header

                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12

                        Item {
                            width: parent.width
                            height: countRow.implicitHeight

                            Row {
                                id: countRow

                                spacing: 0

                                OstrelLabel {
                                    id: countLabel

                                    objectName: "devices.seatCount"
                                    size: root.vm.hasLimit ? 30 : 22
                                    weight: 700
                                    letter: root.vm.hasLimit ? -0.03 : -0.01
                                    color: root.vm.atLimit ? "#FF4200" : root.tokens.ink
                                    text: root.vm.countText
                                }

                                OstrelLabel {
                                    visible: root.vm.hasLimit
                                    anchors.baseline: countLabel.baseline
                                    size: 18
                                    weight: 500
                                    color: root.tokens.ink50
                                    text: root.vm.limitText
                                }
                            }

                            OstrelLabel {
                                visible: root.vm.planText.length > 0
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                mono: true
                                size: 9
                                letter: 0.18
                                color: root.tokens.ink50
                                text: root.vm.planText
                            }
                        }

                        Row {
                            objectName: "devices.seatBar"
                            visible: root.vm.seats.length > 0
                            width: parent.width
                            spacing: 4

                            Repeater {
                                model: root.vm.seats

                                delegate: Rectangle {
                                    required property var modelData

                                    objectName: modelData ? "devices.seat.used" : "devices.seat.free"
                                    width: (header.width - 4 * (root.vm.seats.length - 1)) / root.vm.seats.length
                                    height: 6
                                    color: modelData ? "#FF4200" : root.tokens.surface2
                                }
                            }
                        }

                        OstrelLabel {
                            width: parent.width
                            size: 13
                            lineHeight: 1.45
                            wrapMode: Text.Wrap
                            color: root.tokens.ink72
                            text: root.vm.texts.description
                        }

                        OstrelBtn {
                            objectName: "devices.link.action"
                            width: parent.width
                            label: root.vm.texts.linkAction
                            size: OstrelBtnSize.Lg
                            tone: OstrelTone.Technical
                            leadingIcon: OstrelIconName.Plus
                            action: function() { root.vm.linkDevice() }
                        }
                    }
                }

                Item { width: 1; height: 16 }

                // The limit banner.
                Rectangle {
                    objectName: "devices.limitBanner"
                    visible: root.vm.limitBanner
                    width: parent.width
                    height: visible ? banner.implicitHeight + 28 : 0
                    color: root.tokens.surface
                    border.width: 1
                    border.color: "#FF4200"

                    Column {
                        id: banner

                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 4

                        OstrelLabel {
                            size: 14
                            weight: 600
                            color: "#FF4200"
                            text: root.vm.texts.limitTitle
                        }

                        OstrelLabel {
                            width: parent.width
                            size: 12
                            lineHeight: 1.5
                            wrapMode: Text.Wrap
                            color: root.tokens.ink72
                            text: root.vm.texts.limitBody
                        }
                    }
                }

                Item { visible: root.vm.limitBanner; width: 1; height: 16 }
            }

            delegate: Loader {
                id: entry

                required property bool caption
                required property bool gap
                required property string sid
                required property string label
                required property string status
                required property int icon
                required property bool current
                required property bool expanded
                required property bool first
                required property bool last
                required property bool busy
                required property var lines

                width: list.width
                sourceComponent: caption ? groupCaption : deviceRow

                Component {
                    id: groupCaption

                    Item {
                        height: groupLabel.y + groupLabel.implicitHeight

                        DevicesGroupLabel {
                            id: groupLabel

                            x: 20
                            y: entry.gap ? 16 : 0
                            width: parent.width - 40
                            text: entry.label
                        }
                    }
                }

                Component {
                    id: deviceRow

                    OstrelCardListRow {
                        inset: 20
                        firstRow: entry.first
                        lastRow: entry.last
                        // The card row draws the hairline under every row but the last.
                        rowHeight: deviceContent.implicitHeight + (entry.last ? 0 : 1)

                        DeviceRow {
                            id: deviceContent

                            width: parent.width
                            device: entry
                        }
                    }
                }
            }

            footer: Column {
                x: 20
                width: list.width - 40
                spacing: 0

                OstrelLabel {
                    objectName: "devices.empty"
                    visible: root.vm.empty
                    width: parent.width
                    size: 13
                    wrapMode: Text.Wrap
                    color: root.tokens.ink50
                    text: root.vm.texts.empty
                }

                Item { visible: !root.vm.empty; width: 1; height: 10 }

                OstrelLabel {
                    visible: !root.vm.empty
                    width: parent.width
                    size: 12
                    wrapMode: Text.Wrap
                    color: root.tokens.ink50
                    text: root.vm.texts.tapHint
                }

                Item { visible: root.vm.otherCount > 0; width: 1; height: 16 }

                OstrelBtn {
                    objectName: "devices.revokeOthers.action"
                    visible: root.vm.otherCount > 0
                    width: parent.width
                    label: root.vm.texts.revokeOthersAction
                    variant: OstrelBtnVariant.Danger
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    action: function() { root.openRevokeOthers() }
                }

                Item { width: 1; height: 28 }
            }
        }

        OstrelPullRefresh {
            anchors.fill: parent
            flickable: list
            refreshing: root.vm.refreshing
            onRefreshRequested: root.vm.refresh()
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    component DevicesGroupLabel: OstrelLabel {
        width: parent ? parent.width : 0
        bottomPadding: 6
        mono: true
        size: 9
        letter: 0.18
        color: root.tokens.ink50
    }

    // A device's row: its tile, label and status, and below it the details when opened.
    component DeviceRow: Column {
        id: rowItem

        // The list's entry: its sid, label, status, icon, current, expanded, busy and lines.
        required property var device

        Item {
            objectName: "devices.row." + rowItem.device.sid
            width: rowItem.width
            height: 62
            Accessible.role: rowItem.device.current ? Accessible.StaticText : Accessible.Button
            Accessible.name: rowItem.device.label
            Accessible.onPressAction: root.vm.toggle(rowItem.device.sid)

            Rectangle {
                id: tile

                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                color: root.tokens.surface2

                DeviceIconItem {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    icon: rowItem.device.icon
                    size: 18
                    color: root.tokens.ink
                }
            }

            Column {
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: chevron.visible ? chevron.left : parent.right
                anchors.rightMargin: chevron.visible ? 10 : 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Row {
                    width: parent.width
                    spacing: 8

                    OstrelLabel {
                        width: Math.min(implicitWidth, parent.width - (tag.visible ? tag.width + 8 : 0))
                        size: 15
                        weight: 600
                        elide: Text.ElideRight
                        text: rowItem.device.label
                    }

                    Rectangle {
                        id: tag

                        visible: rowItem.device.current
                        anchors.verticalCenter: parent.verticalCenter
                        width: tagText.implicitWidth + 10
                        height: tagText.implicitHeight + 4
                        color: "transparent"
                        border.width: 1
                        border.color: root.tokens.ok

                        OstrelLabel {
                            id: tagText
                            anchors.centerIn: parent
                            mono: true
                            size: 8.5
                            letter: 0.14
                            color: root.tokens.ok
                            text: root.vm.texts.thisDevice
                        }
                    }
                }

                OstrelLabel {
                    width: parent.width
                    size: 12
                    elide: Text.ElideRight
                    color: rowItem.device.current ? root.tokens.ok : root.tokens.ink72
                    text: rowItem.device.status
                }
            }

            OstrelIcon {
                id: chevron

                visible: !rowItem.device.current
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: rowItem.device.expanded ? OstrelIconName.ChevDown : OstrelIconName.ChevRight
                size: 14
                strokeWidth: 1.8
                color: root.tokens.ink50
            }

            OstrelPressable {
                anchors.fill: parent
                pressable: !rowItem.device.current
                onActivated: root.vm.toggle(rowItem.device.sid)
            }
        }

        // The device's details.
        Column {
            id: panel

            objectName: "devices.detail." + rowItem.device.sid
            visible: rowItem.device.expanded
            x: 50
            width: rowItem.width - 50 - 12
            topPadding: 12
            bottomPadding: 14

            Repeater {
                model: rowItem.device.lines

                delegate: Item {
                    required property var modelData

                    width: panel.width
                    height: Math.max(lineLabel.implicitHeight, lineValue.implicitHeight) + 10

                    OstrelLabel {
                        id: lineLabel
                        y: 5
                        width: 130
                        size: 12
                        color: root.tokens.ink50
                        text: modelData.label
                    }

                    OstrelLabel {
                        id: lineValue
                        y: 5
                        anchors.left: lineLabel.right
                        anchors.right: parent.right
                        horizontalAlignment: Text.AlignRight
                        mono: true
                        size: 12
                        letter: 0.02
                        elide: Text.ElideMiddle
                        text: modelData.value
                    }
                }
            }

            Item { width: 1; height: 10 }

            OstrelBtn {
                objectName: "devices.detail.signOut." + rowItem.device.sid
                width: panel.width
                label: root.vm.texts.signOutDevice
                variant: OstrelBtnVariant.Danger
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                disabled: rowItem.device.busy
                action: function() { root.vm.revoke(rowItem.device.sid, panel) }
            }
        }
    }

    Component {
        id: revokeOthersSheet

        Item {
            id: sheetRoot

            property var controller
            property var dialog

            OstrelTheme.tokens: root.tokens
            implicitHeight: sheetColumn.implicitHeight + 34

            Rectangle {
                anchors.fill: parent
                color: root.tokens.surface

                Rectangle {
                    width: parent.width
                    height: 1
                    color: root.tokens.hairline
                }
            }

            Column {
                id: sheetColumn

                x: 20
                y: 14
                width: parent.width - 40
                spacing: 0

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 36
                    height: 4
                    radius: 2
                    color: root.tokens.hairline
                }

                Item { width: 1; height: 16 }

                OstrelLabel {
                    width: parent.width
                    size: 18
                    weight: 700
                    letter: -0.02
                    wrapMode: Text.Wrap
                    text: root.vm.texts.revokeOthersTitle
                }

                Item { width: 1; height: 6 }

                OstrelLabel {
                    width: parent.width
                    size: 13
                    lineHeight: 1.45
                    wrapMode: Text.Wrap
                    color: root.tokens.ink50
                    text: root.vm.texts.revokeOthersBody
                }

                Item { visible: root.vm.sheetErrorView.length > 0; width: 1; height: 12 }

                OstrelLabel {
                    objectName: "devices.revokeOthers.errorText"
                    visible: root.vm.sheetErrorView === "text"
                    width: parent.width
                    size: 12
                    wrapMode: Text.Wrap
                    color: root.tokens.danger
                    text: root.vm.sheetErrorText
                }

                OstrelFriendlyError {
                    objectName: "devices.revokeOthers.error"
                    visible: root.vm.sheetErrorView === "friendly"
                    width: parent.width
                    model: root.vm.sheetError
                }

                Item { width: 1; height: 18 }

                OstrelBtn {
                    objectName: "devices.revokeOthers.confirm"
                    width: parent.width
                    label: root.vm.sheetBusy ? root.vm.texts.signingOut : root.vm.texts.revokeOthersConfirm
                    variant: OstrelBtnVariant.Danger
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    disabled: root.vm.sheetBusy
                    action: function() { root.vm.confirmRevokeOthers(function() { sheetRoot.dialog.close() }) }
                }

                Item { width: 1; height: 10 }

                OstrelBtn {
                    width: parent.width
                    label: root.vm.texts.cancel
                    variant: OstrelBtnVariant.Ghost
                    size: OstrelBtnSize.Lg
                    tone: OstrelTone.Technical
                    disabled: root.vm.sheetBusy
                    action: function() { sheetRoot.dialog.close() }
                }
            }
        }
    }
}
