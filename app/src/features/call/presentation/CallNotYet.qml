import QtQuick
import Ostrel.Ui

// "Not available yet" under an action that cannot run here.
OstrelLabel {
    property string label: ""

    width: parent ? parent.width : implicitWidth
    mono: true
    size: 10
    color: OstrelTheme.tokens.ink50
    horizontalAlignment: Text.AlignHCenter
    text: label
}
