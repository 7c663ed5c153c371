import QtQuick

// The banner at the top of a feature's screens while its data comes from a snapshot; it
// takes no room while the feature's data is fresh. Full width: give it the column's width
// (or Layout.fillWidth in a layout).
Item {
    id: root

    // An OfflineSnapshotBannerModel.
    required property var banner
    property real topMargin: 0
    property real bottomMargin: 12
    property real leftMargin: 0
    property real rightMargin: 0
    // The current tokens' ink colour; the theme binds it.
    property color inkColor: "#000000"

    readonly property color accent: "#FF4200"

    objectName: banner.identifier
    visible: banner.visible
    width: parent ? parent.width : implicitWidth
    implicitWidth: visible ? box.implicitWidth + leftMargin + rightMargin : 0
    implicitHeight: visible ? box.implicitHeight + topMargin + bottomMargin : 0

    Rectangle {
        id: box

        x: root.leftMargin
        y: root.topMargin
        width: Math.max(0, root.width - root.leftMargin - root.rightMargin)
        height: implicitHeight
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight + 20
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.50)

        Text {
            id: label

            x: 12
            y: 10
            width: Math.max(0, box.width - 24)
            text: root.banner.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.inkColor
            font.pixelSize: 13
            font.letterSpacing: 0
        }
    }
}
