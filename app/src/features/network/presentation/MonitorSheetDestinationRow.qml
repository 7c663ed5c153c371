import QtQuick
import Ostrel.Ui
import Ostrel.Network

// One destination of the app sheet: host, address and tag, service or owner line, when it
// was last seen, and the ban tag.
Item {
    id: root

    property var destination: ({})
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "sheet-row-" + root.destination.key
    implicitHeight: lines.implicitHeight + 16
    opacity: root.destination.dimmed ? 0.55 : 1

    Column {
        id: lines
        x: 12
        y: 8
        width: parent.width - 24 - side.width - 8
        spacing: 3
        OstrelLabel {
            width: parent.width
            mono: true
            size: 10.5
            maximumLineCount: 1
            elide: Text.ElideRight
            font.strikeout: root.destination.dimmed
            text: root.destination.host
        }
        OstrelLabel {
            objectName: "line2"
            width: parent.width
            mono: true
            size: 8.5
            maximumLineCount: 1
            elide: Text.ElideRight
            color: root.destination.tagTone === "danger" ? root.tokens.danger
                   : root.destination.tagTone === "ok" ? root.tokens.ok : "#FF4200"
            text: root.destination.line2
        }
        Row {
            visible: root.destination.labelLine !== ""
            width: parent.width
            spacing: 5
            EsimFlag {
                id: ownerFlag
                visible: (root.destination.labelCountry || "") !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 14 : 0
                height: 10
                radius: 1
                countries: visible ? [root.destination.labelCountry] : []
            }
            OstrelLabel {
                width: parent.width - (ownerFlag.visible ? 19 : 0)
                size: 10
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.tokens.ink72
                text: root.destination.labelLine
            }
        }
    }
    Row {
        id: side
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        OstrelLabel {
            visible: root.destination.lastSeen !== ""
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 9
            color: root.tokens.ink50
            text: root.destination.lastSeen
        }
        Loader {
            active: root.destination.banCard !== "" && root.destination.banTarget !== ""
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: MonitorHostBanButton {
                target: root.destination.banTarget
                cardLabel: root.destination.banCard
                banned: root.destination.banned
            }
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
