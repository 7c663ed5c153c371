import QtQuick
import Ostrel.Ui

// The forced update: it covers the whole window, and nothing dismisses it.
Rectangle {
    id: root

    required property var gate

    objectName: "updateRequiredScreen"
    color: OstrelTheme.tokens.bg

    // Takes every pointer event, so the pages below take none.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 0

        OstrelIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: OstrelIconName.Download
            size: 56
            color: OstrelTheme.tokens.accent
        }

        Item { width: 1; height: 20 }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 24
            weight: 700
            wrapMode: Text.Wrap
            text: root.gate.texts.requiredTitle
        }

        Item { width: 1; height: 10 }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: 14
            lineHeight: 1.4
            wrapMode: Text.Wrap
            color: OstrelTheme.tokens.ink72
            text: root.gate.texts.requiredBody
        }

        Item { width: 1; height: 14 }

        OstrelLabel {
            objectName: "updateRequired.versions"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            mono: true
            size: 11
            color: OstrelTheme.tokens.ink50
            text: root.gate.texts.versions
        }

        Item { width: 1; height: 28 }

        OstrelBtn {
            objectName: "updateRequired.action"
            width: parent.width
            label: root.gate.texts.requiredAction
            variant: OstrelBtnVariant.Primary
            size: OstrelBtnSize.Lg
            action: function() { root.gate.openUpdate() }
        }
    }
}
