import QtQuick
import Ostrel.Ui

// Pull to refresh over any vertical Flickable (a list view too): let go beyond `threshold`
// above its top, it asks for a refresh (refreshRequested); the spinner shows while pulled and
// while `refreshing`. Place it over the flickable, filling the same area.
Item {
    id: root

    required property Flickable flickable
    property bool refreshing: false
    property color spinnerColor: OstrelTheme.tokens.accent
    property real spinnerStroke: 2.5
    property real threshold: 64
    property bool armed: false
    // How far the content is pulled below its top (a list's top may sit above 0).
    readonly property real pulled: flickable ? flickable.originY - flickable.contentY : 0

    signal refreshRequested()

    Connections {
        target: root.flickable

        function onContentYChanged() {
            if (root.flickable.dragging && root.pulled > root.threshold)
                root.armed = true
        }
        function onDraggingChanged() {
            if (!root.flickable.dragging && root.armed) {
                root.armed = false
                root.refreshRequested()
            }
        }
    }

    OstrelSpinner {
        objectName: "refresh-spinner"
        visible: root.refreshing || root.pulled > 8
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: 22
        height: 22
        color: root.spinnerColor
        strokeWidth: root.spinnerStroke
    }
}
