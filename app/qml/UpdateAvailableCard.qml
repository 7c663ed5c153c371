import QtQuick
import Ostrel.Ui

// The suggested update, floating above the page until "Later".
Rectangle {
    id: root

    required property var gate

    objectName: "updateAvailableCard"
    height: column.implicitHeight + 32
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: OstrelTheme.tokens.hairline

    // A raised card: a soft shadow under it.
    Rectangle {
        z: -1
        x: 0
        y: 4
        width: parent.width
        height: parent.height
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    Column {
        id: column

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 6

        OstrelLabel {
            width: parent.width
            size: 15
            weight: 700
            wrapMode: Text.Wrap
            text: root.gate.texts.availableTitle
        }

        OstrelLabel {
            width: parent.width
            size: 13
            wrapMode: Text.Wrap
            color: OstrelTheme.tokens.ink72
            text: root.gate.texts.availableBody
        }

        Item { width: 1; height: 6 }

        Row {
            width: parent.width
            spacing: 10

            OstrelBtn {
                objectName: "updateAvailable.later"
                width: (parent.width - 10) / 2
                label: root.gate.texts.later
                variant: OstrelBtnVariant.Ghost
                size: OstrelBtnSize.Sm
                action: function() { root.gate.later() }
            }

            OstrelBtn {
                objectName: "updateAvailable.action"
                width: (parent.width - 10) / 2
                label: root.gate.texts.update
                variant: OstrelBtnVariant.Primary
                size: OstrelBtnSize.Sm
                action: function() { root.gate.openUpdate() }
            }
        }
    }
}
