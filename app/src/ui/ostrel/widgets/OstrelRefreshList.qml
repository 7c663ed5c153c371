import QtQuick
import Ostrel.Ui

// A scrolling list that can always be pulled down: let go beyond `threshold`, it asks for a
// refresh (refreshRequested); the spinner shows while pulled and while `refreshing`. Put the
// list's content in it and give its contentHeight.
Item {
    id: root

    default property alias content: holder.data
    property alias contentHeight: flick.contentHeight
    readonly property alias flickable: flick
    property bool refreshing: false
    property color spinnerColor: OstrelTheme.tokens.accent
    property real spinnerStroke: 2.5
    property real threshold: 64

    signal refreshRequested()

    Flickable {
        id: flick

        property bool armed: false

        anchors.fill: parent
        contentWidth: width
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onContentYChanged: if (dragging && contentY < -root.threshold) armed = true
        onDraggingChanged: {
            if (!dragging && armed) {
                armed = false
                root.refreshRequested()
            }
        }

        Item {
            id: holder

            width: flick.width
            height: flick.contentHeight
        }
    }

    OstrelSpinner {
        objectName: "refresh-spinner"
        visible: root.refreshing || flick.contentY < -8
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: 22
        height: 22
        color: root.spinnerColor
        strokeWidth: root.spinnerStroke
    }
}
