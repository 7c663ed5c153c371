import QtQuick
import Ostrel.Ui

// Spans as rich text we rendered ourselves (outside text escaped); links open through the page.
Text {
    id: root

    property real size: 14
    property int weight: 400
    property real leading: 1.45
    signal linkOpened(string link)

    width: parent ? parent.width : implicitWidth
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: OstrelTheme.tokens.ink72
    linkColor: OstrelTheme.tokens.accent
    lineHeight: root.leading
    font: OstrelText.sans(root.size, -0.01, root.weight)
    onLinkActivated: (link) => root.linkOpened(link)

    HoverHandler {
        enabled: root.hoveredLink.length > 0
        cursorShape: Qt.PointingHandCursor
    }
}
