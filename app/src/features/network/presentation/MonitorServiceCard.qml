import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One service's header (icon, label, limit tags, bytes, chevron), with the no-flow line when it
// has no destinations; its destinations are the rows after it in the panel's list, and the
// card's frame is drawn by MonitorPanelRow.
Item {
    id: root

    property var card: ({})
    property bool hasHosts: false
    property string noFlowText
    property string othersSubtitle
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "monitor-card-" + root.card.key
    // The frame's top line, and its bottom line when the header is the whole card.
    implicitHeight: body.implicitHeight + (root.hasHosts ? 1 : 2)

    Column {
        id: body
        x: 1
        y: 1
        width: parent.width - 2

        Item {
            objectName: "monitor-card-header"
            width: parent.width
            height: Math.max(44, headerText.implicitHeight + 20)
            MonitorServiceIcon {
                id: icon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.card.glyph
                edge: 22
                opacity: root.card.blocked ? 0.4 : 1
            }
            Column {
                id: headerText
                anchors.left: icon.right
                anchors.leftMargin: 10
                anchors.right: bytes.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                OstrelLabel {
                    width: parent.width
                    size: 12
                    weight: 600
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: root.card.blocked ? root.tokens.ink50 : root.tokens.ink
                    text: root.card.label
                }
                MonitorLimitTags {
                    width: parent.width
                    visible: root.card.limitUp > 0 || root.card.limitDown > 0
                    up: root.card.limitUp
                    down: root.card.limitDown
                }
                OstrelLabel {
                    visible: root.card.others
                    size: 9.5
                    color: root.tokens.ink50
                    text: root.othersSubtitle
                }
            }
            MonitorUpDownBytes {
                id: bytes
                anchors.right: chevron.visible ? chevron.left : parent.right
                anchors.rightMargin: chevron.visible ? 6 : 12
                anchors.verticalCenter: parent.verticalCenter
                upText: root.card.upText
                downText: root.card.downText
            }
            OstrelIcon {
                id: chevron
                visible: root.card.tappable
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                size: 12
                color: root.tokens.ink50
                name: OstrelIconName.ChevRight
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }
            OstrelPressable {
                anchors.fill: parent
                pressable: root.card.tappable
                onActivated: root.tapped()
            }
        }
        OstrelLabel {
            objectName: "monitor-no-flow"
            visible: !root.hasHosts
            width: parent.width
            height: visible ? 34 : 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            mono: true
            size: 10
            color: root.tokens.ink30
            text: root.noFlowText
            Rectangle { anchors.fill: parent; z: -1; color: Qt.rgba(1, 0.259, 0, 0.05) }
        }
    }
}
