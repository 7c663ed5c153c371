import QtQuick
import Ostrel.Ui

// One target of the transport test: its label, host and port fields.
Rectangle {
    id: root

    property string label
    property string host
    property string port
    signal hostEdited(string text)
    signal portEdited(string text)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: root.tokens.surface
    border.width: 1
    border.color: root.tokens.hairline
    opacity: root.enabled ? 1 : 0.6

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: root.label }
        TextInput {
            width: parent.width
            activeFocusOnTab: true
            enabled: root.enabled
            clip: true
            font: OstrelText.sans(16, -0.01, 600)
            color: root.tokens.ink
            selectionColor: "#FF4200"
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: root.host
            onTextEdited: root.hostEdited(text)
            OstrelLabel { visible: parent.text.length === 0; size: 16; color: root.tokens.ink50; text: "host" }
        }
        TextInput {
            width: parent.width
            activeFocusOnTab: true
            enabled: root.enabled
            clip: true
            font: OstrelText.mono(12, 0, 400)
            color: root.tokens.ink
            selectionColor: "#FF4200"
            inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText
            text: root.port
            onTextEdited: root.portEdited(text)
            OstrelLabel { visible: parent.text.length === 0; mono: true; size: 12; color: root.tokens.ink50; text: "port" }
        }
    }
}
