import QtQuick
import Ostrel.Ui

// The host field and its run button; the field is locked while busy.
Row {
    id: root

    property string host
    property bool busy: false
    property string label
    property string busyLabel
    property string caption
    property string hint
    signal run()
    signal edited(string text)

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    spacing: 8
    height: 52

    Rectangle {
        width: root.width - button.width - root.spacing
        height: root.height
        radius: 10
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Column {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 2
            OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.caption }
            TextInput {
                id: field
                objectName: "host-field"
                activeFocusOnTab: true
                width: parent.width
                enabled: !root.busy
                font: OstrelText.mono(14, 0, 400)
                color: root.tokens.ink
                selectionColor: "#FF4200"
                clip: true
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: root.host
                onTextEdited: root.edited(text)
                onAccepted: if (!root.busy) root.run()
                OstrelLabel {
                    visible: field.text.length === 0
                    mono: true
                    size: 14
                    color: root.tokens.ink50
                    text: root.hint
                }
            }
        }
    }
    Rectangle {
        id: button
        objectName: "run-button"
        width: Math.max(96, buttonLabel.implicitWidth + 24)
        height: Math.max(44, root.height)
        radius: 10
        color: root.busy ? root.tokens.surface2 : "#FF4200"
        OstrelLabel {
            id: buttonLabel
            anchors.centerIn: parent
            mono: true
            size: 11
            weight: 500
            color: root.busy ? root.tokens.ink50 : "white"
            text: root.busy ? root.busyLabel : root.label
        }
        OstrelPressable {
            anchors.fill: parent
            pressable: !root.busy
            onActivated: root.run()
        }
    }
}
