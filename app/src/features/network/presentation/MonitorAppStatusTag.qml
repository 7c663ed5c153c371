import QtQuick
import Ostrel.Ui
import Ostrel.Network

// A dot and BLOCKED, CAPPED or ALLOWED in its colour.
Row {
    id: root

    property bool blocked: false
    property bool capped: false
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property var tag: NetworkUi.statusTag(root.blocked, root.capped)
    readonly property color tone: root.blocked ? root.tokens.danger : root.capped ? "#FF4200" : root.tokens.ok

    spacing: 4
    Rectangle { width: 6; height: 6; radius: 3; anchors.verticalCenter: parent.verticalCenter; color: root.tone }
    OstrelLabel { mono: true; size: 8; letter: 0.12; color: root.tone; text: root.tag }
}
