import QtQuick
import Ostrel.Ui

// The new agent's token, shown once as selectable monospace text; "Copy and close" is the one
// way it reaches the clipboard.
OstrelDialog {
    id: root

    property var holder

    objectName: "agent-token-dialog"
    title: root.holder.texts.title
    content: Component {
        TextEdit {
            objectName: "agent-token"
            width: parent ? parent.width : 0
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            color: OstrelTheme.tokens.ink
            font: OstrelText.mono(12, 0)
            text: root.holder.token
        }
    }

    OstrelDialogAction {
        objectName: "agent-token-copy"
        label: root.holder.texts.copyAndClose
        primary: true
        action: () => root.dialog.close(root.holder.copy())
    }
}
