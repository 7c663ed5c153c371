import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// The create dialog: name, monthly cap, the three scope tick rows; Cancel declines, Create
// accepts. The texts and the chosen scopes live in AgentCreateModel.
OstrelDialog {
    id: root

    property var form

    objectName: "agent-create-dialog"
    title: root.form.texts.title
    content: Component {
        Column {
            width: parent ? parent.width : 0
            spacing: 10

            OstrelInput {
                objectName: "agent-create-name"
                width: parent.width
                label: root.form.texts.fieldName
                onEdited: (text) => { root.form.name = text }

                Binding on text { value: root.form.name }
            }

            OstrelInput {
                objectName: "agent-create-cap"
                width: parent.width
                label: root.form.texts.fieldCap
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: (text) => { root.form.cap = text }

                Binding on text { value: root.form.cap }
            }

            Repeater {
                model: root.form.offered

                delegate: Item {
                    id: tick

                    required property string modelData
                    readonly property bool ticked: root.form.scopes.indexOf(modelData) >= 0

                    objectName: "agent-scope-" + modelData
                    width: parent.width
                    height: 36
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData
                    Accessible.checked: ticked
                    Accessible.onPressAction: root.form.toggleScope(modelData)

                    RowLayout {
                        anchors.fill: parent
                        spacing: 10

                        Rectangle {
                            width: 18
                            height: 18
                            color: tick.ticked ? OstrelTheme.tokens.accent : "transparent"
                            border.width: 1
                            border.color: tick.ticked ? OstrelTheme.tokens.accent : OstrelTheme.tokens.ink30

                            OstrelIcon {
                                visible: tick.ticked
                                anchors.centerIn: parent
                                name: OstrelIconName.Check
                                size: 12
                                color: "white"
                            }
                        }

                        OstrelLabel {
                            Layout.fillWidth: true
                            size: 14
                            text: tick.modelData
                        }
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.form.toggleScope(tick.modelData)
                    }
                }
            }
        }
    }

    OstrelDialogAction {
        label: root.form.texts.cancel
        action: () => root.dialog.close(false)
    }
    OstrelDialogAction {
        objectName: "agent-create-submit"
        label: root.form.texts.create
        primary: true
        action: () => root.dialog.close(true)
    }
}
