import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One direction's speed limit: the current rate and cap, and the four cap choices (none when
// the row cannot be capped). The texts and choices come from NetworkUi; a tap reports its
// choice through picked().
Item {
    id: root

    property string label
    property color accent: "#FF4200"
    property real rate: 0
    property real cap: 0
    property bool disabled: false
    property bool capped: true
    signal picked(real value)

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property var line: NetworkUi.limitLine(root.rate, root.cap, root.disabled)

    implicitHeight: column.implicitHeight + 12
    opacity: root.disabled ? 0.4 : 1

    Rectangle {
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }

    Column {
        id: column
        y: 12
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, now.implicitHeight)
            OstrelLabel {
                id: title
                size: 14
                weight: 600
                color: root.tokens.ink
                text: root.label
            }
            Row {
                id: now
                anchors.right: parent.right
                anchors.baseline: title.baseline
                OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: root.line.now }
                OstrelLabel { mono: true; size: 10; color: root.accent; text: root.line.rate }
                OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: root.line.capLabel }
                OstrelLabel { mono: true; size: 10; color: root.tokens.ink; text: root.line.cap }
            }
        }

        Row {
            id: chips
            visible: root.capped
            width: parent.width
            spacing: 4
            Repeater {
                model: NetworkUi.limitChips(root.label, root.cap)
                delegate: MonitorLimitChip {
                    required property var modelData
                    objectName: modelData.key
                    width: (chips.width - 3 * chips.spacing) / 4
                    label: modelData.text
                    selected: modelData.selected
                    accent: root.accent
                    enabled: !root.disabled
                    onTapped: root.picked(modelData.value)
                }
            }
        }
    }
}
