import QtQuick
import Ostrel.Ui

// A line of text that acts, in mono 10 (the accent unless a colour is given), with the
// keyboard and the focus ring of every control. OstrelLink { text: vm.useEmail; onActivated: vm.useEmail() }
OstrelPressable {
    id: root

    property string text
    property color color: OstrelTheme.tokens.accent
    // Room above and below the text that takes taps too.
    property real verticalPadding: 0

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Link
    Accessible.name: root.text
    Accessible.onPressAction: root.activated()

    Text {
        id: label
        topPadding: root.verticalPadding
        bottomPadding: root.verticalPadding
        text: root.text
        textFormat: Text.PlainText
        color: root.color
        font: OstrelText.mono(10, 0.14, 600)
    }
}
