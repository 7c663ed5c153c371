import QtQuick
import Ostrel.Ui

// A share link as selectable monospace text; "Copy" and "Share" both close with the link
// (this build has no share sheet: the page copies it).
OstrelDialog {
    id: root

    property string link
    property var texts

    objectName: "drive-share-dialog"
    content: Component {
        TextEdit {
            objectName: "drive-share-link"
            width: parent ? parent.width : 0
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            color: OstrelTheme.tokens.ink
            font: OstrelText.mono(12, 0)
            text: root.link
        }
    }

    OstrelDialogAction {
        objectName: "drive-share-copy"
        label: root.texts.copy
        action: () => root.dialog.close(root.link)
    }
    OstrelDialogAction {
        objectName: "drive-share-share"
        label: root.texts.share
        primary: true
        action: () => root.dialog.close(root.link)
    }
}
