import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The caps of an app under its name: "↑ 256 KB/s" in the upload colour, "↓ 1 MB/s" in the
// download colour; empty without a limit.
Flow {
    id: root

    property real up: 0
    property real down: 0

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    spacing: 4

    Repeater {
        model: NetworkUi.limitTags(root.up, root.down)
        delegate: Rectangle {
            required property var modelData
            readonly property color tone: modelData.up ? "#FF4200" : root.tokens.ok
            implicitWidth: tag.implicitWidth + 8
            implicitHeight: tag.implicitHeight + 4
            radius: 3
            color: "transparent"
            border.width: 1
            border.color: tone
            OstrelLabel {
                id: tag
                anchors.centerIn: parent
                mono: true
                size: 8
                maximumLineCount: 1
                color: parent.tone
                text: modelData.text
            }
        }
    }
}
