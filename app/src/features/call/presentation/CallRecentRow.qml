import QtQuick
import Ostrel.Ui
import Ostrel.Call

// One recent call; `row` is the view model's map of it. Tapped only when the host listens.
Item {
    id: root

    property var row: ({})
    property bool tappable: true
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property color dirColour: row.direction === "blocked" || row.direction === "missed" ? tokens.danger
                                       : row.direction === "incoming" ? tokens.ok : tokens.ink50

    objectName: "call-recent-" + (row.id || "")
    width: parent ? parent.width : 360
    height: 62

    CallAvatar {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        initials: root.row.initials || "#"
        blocked: !!root.row.blocked
    }

    Column {
        x: 52
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 52 - side.width - 8
        spacing: 3

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            size: 14.5
            weight: 500
            color: root.row.danger ? root.tokens.danger : root.tokens.ink
            text: root.row.title || ""
        }

        Row {
            width: parent.width
            clip: true

            CallDirIcon {
                objectName: "call-dir-" + (root.row.direction || "")
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                direction: root.row.direction || "outgoing"
                color: root.dirColour
            }

            Item { width: 5; height: 1 }

            OstrelLabel {
                size: 12
                color: root.tokens.ink50
                text: root.row.kindText || ""
            }

            OstrelLabel {
                visible: text.length > 0
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.row.durationText || ""
            }

            OstrelLabel {
                visible: !!root.row.screened
                mono: true
                size: 9.5
                color: root.tokens.accent
                text: root.row.screenedText || ""
            }
        }
    }

    Column {
        id: side

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        OstrelLabel {
            anchors.right: parent.right
            mono: true
            size: 11
            color: root.tokens.ink50
            text: root.row.when || ""
        }

        Row {
            objectName: "call-via-" + (root.row.viaCountry || "")
            visible: (root.row.viaCountry || "").length > 0
            anchors.right: parent.right
            spacing: 4

            EsimFlag {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 9
                radius: 1
                countries: root.row.viaCountry ? [root.row.viaCountry] : []
            }

            OstrelLabel {
                mono: true
                size: 9.5
                color: root.tokens.ink50
                text: root.row.viaTag || ""
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }

    OstrelPressable {
        anchors.fill: parent
        pressable: root.tappable
        onActivated: root.tapped()
    }
}
