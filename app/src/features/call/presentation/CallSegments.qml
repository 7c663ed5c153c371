import QtQuick
import Ostrel.Ui

// The segment bar: one equal cell per segment, the selected one inverted, unread badges after
// the labels. `segments` comes from the view model.
Rectangle {
    id: root

    property var segments: []
    // Set while the page builds the tab of a segment picked by the keyboard: the selected cell
    // takes the keyboard as this bar is built, so that it stays where the user left it.
    property bool takesFocus: false
    signal selected(string name, bool byKeys)
    signal focusTaken()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    width: parent ? parent.width : 360
    height: 36
    color: "transparent"
    border.width: 1
    border.color: tokens.hairline

    Row {
        x: 1
        y: 1
        width: parent.width - 2
        height: 34

        Repeater {
            model: root.segments

            delegate: Rectangle {
                id: cell

                required property var modelData

                objectName: "call-seg-" + modelData.name
                width: parent.width / root.segments.length
                height: 34
                color: modelData.selected ? root.tokens.ink : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: root.selected(modelData.name)

                Row {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, cell.width - 8)
                    spacing: 5

                    OstrelLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, cell.width - 8 - (badge.visible ? badge.width + 5 : 0))
                        elide: Text.ElideRight
                        mono: true
                        size: 9.5
                        letter: 0.06
                        weight: 500
                        color: cell.modelData.selected ? root.tokens.bg : root.tokens.ink72
                        text: cell.modelData.label
                    }

                    Rectangle {
                        id: badge

                        objectName: "call-badge-" + cell.modelData.name
                        visible: cell.modelData.badge > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(14, count.implicitWidth + 6)
                        height: 14
                        radius: 7
                        color: "#FF4200"

                        OstrelLabel {
                            id: count

                            anchors.centerIn: parent
                            mono: true
                            size: 9
                            weight: 600
                            color: "#FFFFFF"
                            text: cell.modelData.badge
                        }
                    }
                }

                OstrelPressable {
                    id: press

                    anchors.fill: parent
                    onActivated: root.selected(cell.modelData.name, press.activeFocus)
                    Component.onCompleted: {
                        if (root.takesFocus && cell.modelData.selected)
                            Qt.callLater(() => {
                                // A bar built for a tab that gave way at once is gone by now.
                                if (!root || !press)
                                    return
                                press.forceActiveFocus(Qt.TabFocusReason)
                                root.focusTaken()
                            })
                    }
                }
            }
        }
    }
}
