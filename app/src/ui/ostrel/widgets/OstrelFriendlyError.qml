import QtQuick
import Ostrel.Ui

// The error panel: the friendly message in danger, a "Show details" link, and the technical
// text (selectable, to copy) while open. Give it a technical text (and a kind), or a model
// that a view model filled from a failure.
Column {
    id: root

    property OstrelFriendlyErrorModel model: ownModel
    property alias technicalText: ownModel.technicalText
    property alias kind: ownModel.kind

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    spacing: 0

    OstrelFriendlyErrorModel { id: ownModel }

    Text {
        width: root.width
        text: root.model.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.tokens.danger
        font: OstrelText.sans(12.5, -0.01)
    }

    Item {
        implicitWidth: link.implicitWidth
        implicitHeight: link.implicitHeight + 8
        width: implicitWidth
        height: implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: root.model.linkLabel
        Accessible.onPressAction: root.model.toggleDetails()

        Text {
            id: link
            y: 4
            text: root.model.linkLabel
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: {
                const f = OstrelText.sans(11.5, -0.01)
                f.underline = true
                return f
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: root.model.toggleDetails()
        }
    }

    TextEdit {
        visible: root.model.detailsOpen
        width: root.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: root.model.technicalText
        color: root.tokens.ink50
        selectionColor: Qt.rgba(1, 0.259, 0, 0.3)
        font: OstrelText.mono(10.5, 0.02)
    }
}
