import QtQuick
import Ostrel.Ui

// The number in use and the shared balance; a tap opens the numbers sheet. `card` comes from
// the view model.
Rectangle {
    id: root

    property var card: ({})
    signal tapped()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "call-number-card"
    width: parent ? parent.width : 360
    height: Math.max(56, texts.implicitHeight + 24)
    color: tokens.surface
    border.width: 1
    border.color: card.low ? Qt.rgba(tokens.danger.r, tokens.danger.g, tokens.danger.b, 0.45) : tokens.hairline
    Accessible.role: Accessible.Button
    Accessible.name: (card.caption || "") + " " + (card.number || card.lineText || "")

    EsimFlag {
        id: flag

        visible: !!root.card.hasNumber
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 24 : 0
        height: 17
        radius: 2
        countries: root.card.country ? [root.card.country] : []
    }

    Column {
        id: texts

        x: flag.visible ? 48 : 14
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - x - balance.width - 44
        spacing: 2

        OstrelLabel {
            mono: true
            size: 9
            letter: 0.18
            color: root.tokens.ink50
            text: root.card.caption || ""
        }

        OstrelLabel {
            width: parent.width
            elide: Text.ElideRight
            mono: true
            size: 15
            weight: 500
            text: root.card.number || ""
        }

        OstrelLabel {
            objectName: root.card.line === "debt" ? "call-debt-line"
                        : root.card.line === "failed" ? "call-card-failed" : "call-card-grace"
            visible: (root.card.line || "").length > 0
            width: parent.width
            wrapMode: Text.Wrap
            size: 12
            weight: root.card.line === "debt" ? 600 : 400
            color: root.tokens.accent
            text: root.card.lineText || ""
        }

        OstrelLabel {
            objectName: "call-card-unavailable"
            visible: (root.card.unavailable || "").length > 0
            width: parent.width
            wrapMode: Text.Wrap
            size: 12
            color: root.tokens.ink50
            text: root.card.unavailable || ""
        }
    }

    Column {
        id: balance

        objectName: "call-card-balance"
        visible: !!root.card.balanceShown
        anchors.right: chevron.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? Math.max(amount.implicitWidth, caption.implicitWidth) : 0

        OstrelLabel {
            id: amount

            anchors.right: parent.right
            mono: true
            size: 15
            weight: 600
            color: root.card.low ? root.tokens.danger : root.tokens.ink
            text: root.card.balance || ""
        }

        OstrelLabel {
            id: caption

            anchors.right: parent.right
            mono: true
            size: 9
            letter: 0.18
            color: root.tokens.ink50
            text: root.card.shared || ""
        }
    }

    OstrelIcon {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: OstrelIconName.ChevDown
        size: 16
        color: root.tokens.ink50
    }

    OstrelPressable {
        anchors.fill: parent
        onActivated: root.tapped()
    }
}
