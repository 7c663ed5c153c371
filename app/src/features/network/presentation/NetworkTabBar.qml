import QtQuick
import Ostrel.Ui

// Three cells of equal width; the selected one in the accent colour.
Row {
    id: root

    property var tabs: []
    signal picked(string tab)

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    spacing: 4

    Repeater {
        model: root.tabs
        delegate: Rectangle {
            required property var modelData
            objectName: "network-tab-" + modelData.tab
            width: (root.width - 8) / 3
            height: 34
            radius: 8
            color: modelData.selected ? root.tokens.surface : "transparent"
            border.width: modelData.selected ? 1.5 : 1
            border.color: modelData.selected ? "#FF4200" : root.tokens.hairline
            OstrelLabel {
                anchors.fill: parent
                anchors.margins: 4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                mono: true
                size: 10
                weight: 600
                maximumLineCount: 1
                elide: Text.ElideNone
                clip: true
                color: modelData.selected ? "#FF4200" : root.tokens.ink72
                text: modelData.label
            }
            OstrelPressable { anchors.fill: parent; stepsAlongRow: true; onActivated: root.picked(modelData.tab) }
        }
    }
}
