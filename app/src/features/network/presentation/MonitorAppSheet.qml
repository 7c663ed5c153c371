import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Network

// One app's sheet: header, speed limits, destinations and the footnote. Its rules live in
// MonitorAppSheetModel.
Rectangle {
    id: root

    property var vm
    property var dialog: null
    property var controller: null

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "monitor-app-sheet"
    color: root.tokens.surface
    // The window caps the sheet; its frame sizes it from this, so its own height cannot.
    implicitHeight: Math.min(list.contentHeight, (Window.height > 0 ? Window.height : 900) * 0.88)

    Component.onCompleted: root.vm.setToastContext(root)

    // The sheet's one list, so that an app's destinations are built as they scroll: the header,
    // limits and label are its header, the destinations its rows (each over its piece of the
    // card's frame), the no-flow line and the footnote its footer.
    OstrelListView {
        id: list

        objectName: "sheet-destinations"
        anchors.fill: parent
        model: root.vm.rows

        header: Column {
            x: 16
            width: list.width - 32
            topPadding: 10

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: root.tokens.hairline
            }
            Item { width: 1; height: 14 }

            // The header.
            Item {
                width: parent.width
                height: 44
                MonitorServiceIcon {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.vm.glyph
                    edge: 40
                    opacity: root.vm.appBlocked ? 0.4 : 1
                }
                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: 12
                    anchors.right: close.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    OstrelLabel {
                        objectName: "sheet-title"
                        width: parent.width
                        size: 20
                        weight: 700
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: root.vm.label
                    }
                    OstrelLabel {
                        objectName: "sheet-count"
                        mono: true
                        size: 9
                        color: root.tokens.ink50
                        text: root.vm.countText
                    }
                }
                Rectangle {
                    id: close
                    objectName: "sheet-close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: root.tokens.surface2
                    OstrelIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        size: 14
                        color: root.tokens.ink
                        name: OstrelIconName.X
                    }
                    OstrelPressable {
                        anchors.fill: parent
                        iconOnly: true
                        onActivated: if (root.dialog) root.dialog.close(true)
                        Accessible.role: Accessible.Button
                        Accessible.name: Texts.tr.t("common.close")
                    }
                }
            }

            // Speed limits.
            Column {
                visible: root.vm.showsRates
                width: parent.width
                Item { width: 1; height: 18 }
                MonitorSheetLabel { text: root.vm.speedLimitsLabel }
                MonitorLimitRow {
                    objectName: "sheet-limit-up"
                    width: parent.width
                    label: root.vm.uploadLabel
                    accent: "#FF4200"
                    rate: root.vm.upRate
                    cap: root.vm.upCap
                    capped: root.vm.canLimit
                    disabled: root.vm.appBlocked
                    onPicked: (value) => root.vm.pickUp(value)
                }
                MonitorLimitRow {
                    objectName: "sheet-limit-down"
                    width: parent.width
                    label: root.vm.downloadLabel
                    accent: root.tokens.ok
                    rate: root.vm.downRate
                    cap: root.vm.downCap
                    capped: root.vm.canLimit
                    disabled: root.vm.appBlocked
                    onPicked: (value) => root.vm.pickDown(value)
                }
            }

            Item { width: 1; height: 18 }
            MonitorSheetLabel { text: root.vm.destinationsLabel }
        }

        delegate: Item {
            id: sheetDelegate

            required property var model
            required property int index

            x: 16
            width: list.width - 32
            height: rowColumn.implicitHeight + (sheetDelegate.index === 0 ? 1 : 0) + (sheetDelegate.model.last ? 1 : 0)
            clip: true

            // The frame runs on past the piece's open ends, where the clip cuts it off.
            Rectangle {
                y: sheetDelegate.index === 0 ? 0 : -14
                width: parent.width
                height: sheetDelegate.height - y + (sheetDelegate.model.last ? 0 : 14)
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: root.tokens.hairline
            }

            Column {
                id: rowColumn
                x: 1
                y: sheetDelegate.index === 0 ? 1 : 0
                width: parent.width - 2
                MonitorEarlierLabel {
                    objectName: sheetDelegate.model.earlierBefore ? "sheet-earlier" : ""
                    visible: sheetDelegate.model.earlierBefore
                    width: parent.width
                    text: root.vm.earlierText
                }
                MonitorSheetDestinationRow { width: parent.width; destination: sheetDelegate.model }
            }
        }

        footer: Column {
            x: 16
            width: list.width - 32

            Rectangle {
                visible: root.vm.rows.count === 0
                width: parent.width
                height: visible ? 36 : 0
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: root.tokens.hairline
                clip: true
                OstrelLabel {
                    objectName: "sheet-no-flow"
                    x: 1
                    y: 1
                    width: parent.width - 2
                    height: 34
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    mono: true
                    size: 10
                    color: root.tokens.ink30
                    text: root.vm.noFlowText
                    Rectangle { anchors.fill: parent; z: -1; color: Qt.rgba(1, 0.259, 0, 0.05) }
                }
            }
            Item { width: 1; height: 14 }
            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 10
                color: root.tokens.ink50
                text: root.vm.footnote
            }
            Item { width: 1; height: 22 }
        }
    }
}
