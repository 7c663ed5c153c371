import QtQuick
import Ostrel.Ui
import Ostrel.Network

// A dashed box with a hint made of plain and bold runs, and the privacy note.
Item {
    id: root

    // {text, bold} per word, from hintRuns of the panel models
    property var runs: []
    property bool showNote: false
    property string note
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + 36

    Rectangle { anchors.fill: parent; color: root.tokens.surface; radius: 0 }
    MonitorDashedBorder { anchors.fill: parent; color: root.tokens.hairline }

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 10
        Flow {
            objectName: "hint-text"
            width: parent.width
            Repeater {
                model: root.runs
                delegate: OstrelLabel {
                    required property var modelData
                    size: 13
                    lineHeight: 1.5
                    weight: modelData.bold ? 700 : 400
                    color: modelData.bold ? root.tokens.ink : root.tokens.ink72
                    text: modelData.text
                }
            }
        }
        OstrelLabel {
            visible: root.showNote
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            mono: true
            size: 9
            color: root.tokens.ink50
            text: root.note
        }
    }
}
