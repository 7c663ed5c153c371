import QtQuick
import Ostrel.Ui

// The initials disc of a person; the initials come from the view model.
Rectangle {
    id: root

    property string initials: "#"
    property real size: 40
    property bool blocked: false

    readonly property color tone: blocked ? OstrelTheme.tokens.danger : OstrelTheme.tokens.ink72

    width: size
    height: size
    radius: size / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.45)

    OstrelLabel {
        anchors.centerIn: parent
        mono: true
        size: root.size * 0.3
        weight: 600
        color: root.tone
        text: root.initials
    }
}
