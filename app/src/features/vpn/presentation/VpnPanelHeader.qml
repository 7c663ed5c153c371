import QtQuick
import Ostrel.Ui

// A developer panel's header: the title at the start, a status text or actions at the end.
Item {
    id: root

    property string title
    default property alias trailing: trailingRow.data
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    width: parent ? parent.width : 0
    implicitHeight: Math.max(titleLabel.implicitHeight, trailingRow.implicitHeight)

    OstrelLabel {
        id: titleLabel
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - trailingRow.width - 8
        elide: Text.ElideRight
        mono: true
        size: 9
        letter: 0.2
        color: root.tokens.ink50
        text: root.title
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
    }
}
