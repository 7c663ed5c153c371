import QtQuick
import Ostrel.Ui

// One label, value and COPY row of a developer panel; the value comes already redacted.
Item {
    id: root

    property string label
    property var row: ({})
    signal copy()
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    width: parent ? parent.width : 0
    implicitHeight: Math.max(value.implicitHeight, copyAction.implicitHeight)

    // The labels' column, wider for a label that needs more.
    readonly property real labelWidth: Math.max(92, label.implicitWidth + 8)

    OstrelLabel {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        mono: true
        size: 10
        color: root.tokens.ink50
        text: root.label
    }
    TextEdit {
        id: value
        x: root.labelWidth
        width: parent.width - root.labelWidth - copyAction.width - 8
        anchors.verticalCenter: parent.verticalCenter
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        font: OstrelText.mono(10)
        clip: true
        color: root.row.absent ? root.tokens.ink50 : root.tokens.ink
        text: root.row.text !== undefined ? root.row.text : ""
    }
    VpnTextAction {
        id: copyAction
        objectName: "copy-" + root.label
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        color: root.row.copyable ? root.tokens.ok2 : root.tokens.ink50
        text: "COPY"
        onTapped: if (root.row.copyable) root.copy()
    }
}
