import QtQuick
import Ostrel.Ui

// A selectable country chip (the phone line's country picker): 40 high, an accent border when
// selected. Its content is the caller's row.
OstrelPressable {
    id: root

    default property alias content: row.data
    property bool selected: false
    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 40
    width: implicitWidth
    height: 40
    onActivated: root.tapped()

    Accessible.role: Accessible.Button
    Accessible.selected: selected
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        color: OstrelTheme.tokens.surface
        border.width: 1
        border.color: root.selected ? "#FF4200" : OstrelTheme.tokens.hairline
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
    }
}
