import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One destination: host and bytes (or "recent") with the ban tag on "Others", the route tag
// and address, the service or owner line, and the blocked note.
Item {
    id: root

    property var destination: ({})
    property string cardLabel
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color toneColor: root.destination.routeTone === "danger" ? root.tokens.danger
                                       : root.destination.routeTone === "ok" ? root.tokens.ok : "#FF4200"

    objectName: "monitor-row-" + root.cardLabel + "-" + root.destination.key
    implicitHeight: lines.implicitHeight + 16
    opacity: root.destination.blocked ? 0.55 : 1

    Column {
        id: lines
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 3

        Item {
            width: parent.width
            height: Math.max(host.implicitHeight, ban.height)
            OstrelLabel {
                id: host
                objectName: "host"
                anchors.left: parent.left
                anchors.right: right.left
                anchors.rightMargin: 8
                mono: true
                size: 10.5
                maximumLineCount: 1
                elide: Text.ElideRight
                font.strikeout: root.destination.blocked
                color: root.tokens.ink
                text: root.destination.host
            }
            Row {
                id: right
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                OstrelLabel {
                    visible: root.destination.recent
                    mono: true
                    size: 9
                    color: root.tokens.ink30
                    text: root.destination.recentText
                }
                MonitorUpDownBytes {
                    visible: !root.destination.recent
                    upText: root.destination.upText
                    downText: root.destination.downText
                }
                Loader {
                    id: ban
                    active: root.destination.banCard !== "" && root.destination.banTarget !== ""
                    height: active && item ? item.implicitHeight : 0
                    sourceComponent: MonitorHostBanButton {
                        target: root.destination.banTarget
                        cardLabel: root.destination.banCard
                        banned: root.destination.banned
                    }
                }
            }
        }
        Row {
            width: parent.width
            OstrelLabel { mono: true; size: 8.5; weight: 600; color: root.toneColor; text: root.destination.routeTag }
            OstrelLabel { visible: root.destination.ip !== ""; mono: true; size: 8.5; color: root.tokens.hairline; text: " · " }
            OstrelLabel {
                visible: root.destination.ip !== ""
                mono: true
                size: 8.5
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.tokens.ink50
                text: root.destination.ip
            }
        }
        // The owner's flag is a badge before the line, not a glyph in it.
        Row {
            visible: root.destination.labelLine !== ""
            width: parent.width
            spacing: 5
            EsimFlag {
                id: ownerFlag
                objectName: "label-flag"
                visible: (root.destination.labelCountry || "") !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 14 : 0
                height: 10
                radius: 1
                countries: visible ? [root.destination.labelCountry] : []
            }
            OstrelLabel {
                objectName: "label-line"
                width: parent.width - (ownerFlag.visible ? 19 : 0)
                size: 10
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.tokens.ink72
                text: root.destination.labelLine
            }
        }
        OstrelLabel {
            visible: root.destination.note !== ""
            width: parent.width
            size: 10
            maximumLineCount: 1
            elide: Text.ElideRight
            color: root.tokens.ink72
            text: root.destination.note
        }
    }
    Rectangle {
        visible: !root.destination.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }
}
