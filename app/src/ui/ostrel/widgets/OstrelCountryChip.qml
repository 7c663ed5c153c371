import QtQuick
import Ostrel.Ui

// A selectable country chip (the phone line's country picker): 40 high, an accent border when
// selected. Its content is the caller's row.
Rectangle {
    id: root

    default property alias content: row.data
    property bool selected: false
    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 40
    width: implicitWidth
    height: 40
    color: OstrelTheme.tokens.surface
    border.width: 1
    border.color: selected ? "#FF4200" : OstrelTheme.tokens.hairline

    Accessible.role: Accessible.Button
    Accessible.selected: selected
    Accessible.onPressAction: root.tapped()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
