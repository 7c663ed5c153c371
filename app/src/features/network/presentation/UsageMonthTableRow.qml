import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One row of the month table: chip and label, the day's bytes, the month's, the status.
Item {
    id: root

    property var rowData: ({})
    property var tones: function(name) { return name }
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property bool plain: !root.rowData.header && !root.rowData.total

    objectName: root.rowData.key
    implicitHeight: 34

    Rectangle { anchors.fill: parent; visible: root.rowData.header; color: root.tokens.surface2 }
    Rectangle { width: parent.width; height: 1; color: root.rowData.total ? root.tokens.line : root.tokens.hairline }

    Row {
        x: 14
        width: parent.width - 28
        height: parent.height
        spacing: 8

        Item {
            width: parent.width - 3 * 62 - 3 * 8
            height: parent.height
            Rectangle {
                id: chip
                visible: root.plain && root.rowData.color !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 4
                color: visible ? root.tones(root.rowData.color) : "transparent"
                opacity: root.rowData.dimmed ? 0.4 : 1
                OstrelLabel { anchors.centerIn: parent; size: 9; weight: 700; color: "white"; text: root.rowData.dot }
            }
            OstrelLabel {
                anchors.left: chip.visible ? chip.right : parent.left
                anchors.leftMargin: chip.visible ? 7 : 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: !root.plain
                size: root.plain ? 12 : 8.5
                letter: root.plain ? -0.01 : 0.12
                weight: root.plain ? 500 : 400
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.plain || root.rowData.total ? root.tokens.ink : root.tokens.ink50
                text: root.rowData.cells[0]
            }
        }
        Repeater {
            model: [1, 2]
            delegate: OstrelLabel {
                required property int modelData
                objectName: modelData === 1 ? "day" : "month"
                width: 62
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                mono: true
                size: root.rowData.header ? 8.5 : 10.5
                letter: root.rowData.header ? 0.12 : 0
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.rowData.header && modelData === 2 ? root.tokens.ink50
                       : modelData === 2 && !root.rowData.total ? root.tokens.ink72 : root.tokens.ink
                text: root.rowData.cells[modelData]
            }
        }
        Item {
            width: 62
            height: parent.height
            OstrelLabel {
                visible: root.rowData.header
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 8.5
                letter: 0.12
                color: root.tokens.ink50
                text: root.rowData.header ? root.rowData.cells[3] : ""
            }
            MonitorAppStatusTag {
                visible: root.plain && root.rowData.capped
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                capped: true
            }
            OstrelLabel {
                visible: root.plain && !root.rowData.capped
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 8
                letter: 0.1
                color: root.tokens.ink30
                text: "—"
            }
        }
    }
    OstrelPressable {
        anchors.fill: parent
        pressable: root.rowData.tappable === true
        onActivated: root.tapped()
    }
}
