import QtQuick
import Ostrel.Ui

// Asks for the code that was texted to a number; closes with the trimmed text, or nothing.
OstrelDialog {
    id: root

    property string confirmLabel
    property string cancelLabel
    property string code

    objectName: "call-code-dialog"
    content: Component {
        OstrelInput {
            objectName: "call-forwarding-code"
            width: parent ? parent.width : 0
            autofocus: true
            autocorrect: false
            inputMethodHints: Qt.ImhDigitsOnly
            onEdited: text => root.code = text
        }
    }

    OstrelDialogAction {
        label: root.cancelLabel
        action: () => root.dialog.close(null)
    }

    OstrelDialogAction {
        objectName: "call-code-confirm"
        label: root.confirmLabel
        primary: true
        action: () => root.dialog.close(root.code.trim())
    }
}
