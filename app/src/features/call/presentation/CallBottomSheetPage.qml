import QtQuick
import Ostrel.Ui

// A router page of the phone line drawn as a modal bottom sheet over the whole window: a 54 %
// black barrier that closes it (beside the page column too, in a wide window), as Escape does,
// a drag handle, square corners, and a height that follows the content up to the full window
// (the content scrolls beyond that).
OstrelScaffold {
    id: root

    // The sheet's colour: the surface when set, else the page background.
    property bool surface: false
    default property alias sheetContent: holder.data
    // The content's own height, which the sheet follows.
    property real contentHeight: holder.childrenRect.height
    signal dismissed()

    color: "transparent"
    focus: true
    Keys.onEscapePressed: root.dismissed()

    Rectangle {
        objectName: "call-sheet-barrier"
        // From the window's left edge to its right: the page stands in a centred column.
        x: -(width - root.width) / 2
        width: Math.max(root.width, root.Window.width)
        height: root.height
        color: Qt.rgba(0, 0, 0, 0.54)

        MouseArea {
            id: scrim

            anchors.fill: parent
            onClicked: root.dismissed()
        }
    }

    Rectangle {
        id: sheet

        objectName: "call-sheet"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(parent.height, root.contentHeight + 24)
        color: root.surface ? root.tokens.surface : root.tokens.bg

        // Taps inside the sheet never reach the barrier.
        MouseArea {
            id: clickGuard

            anchors.fill: parent
        }

        Rectangle {
            objectName: "call-sheet-handle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 36
            height: 4
            radius: 2
            color: root.tokens.ink30
        }

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 24
            contentWidth: width
            contentHeight: root.contentHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Item {
                id: holder

                width: parent.width
                height: root.contentHeight
            }
        }
    }
}
