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
    property alias refreshing: pull.refreshing
    property alias spinnerColor: pull.spinnerColor
    property alias spinnerStroke: pull.spinnerStroke
    property alias threshold: pull.threshold

    signal refreshRequested()

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Item {
            id: holder

            width: flick.width
            height: flick.contentHeight
        }
    }

    OstrelPullRefresh {
        id: pull

        anchors.fill: parent
        flickable: flick
        onRefreshRequested: root.refreshRequested()
    }
}
