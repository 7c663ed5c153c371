import QtQuick
import Ostrel.Ui

// The create dialog: name and capacity in GB; Cancel says no, Create says yes. The texts and
// the fields' values live in DriveCreateVolumeForm.
OstrelDialog {
    id: root

    property var form

    objectName: "drive-create-dialog"
    title: root.form.texts.title
    content: Component {
        Column {
            width: parent ? parent.width : 0
            spacing: 10

            OstrelInput {
                objectName: "drive-create-name"
                width: parent.width
                label: root.form.texts.name
                onEdited: (text) => { root.form.name = text }

                Binding on text { value: root.form.name }
            }

            OstrelInput {
                objectName: "drive-create-quota"
                width: parent.width
                label: root.form.texts.quota
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: (text) => { root.form.capacity = text }

                Binding on text { value: root.form.capacity }
            }
        }
    }

    OstrelDialogAction {
        label: root.form.texts.cancel
        action: () => root.dialog.close(false)
    }
    OstrelDialogAction {
        objectName: "drive-create-submit"
        label: root.form.texts.create
        primary: true
        action: () => root.dialog.close(true)
    }
}
