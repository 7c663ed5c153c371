import QtQuick
import Ostrel.Ui

// The connection details under the headline: four measurement cells on a hairline grid and the
// tunnel's fact rows. The texts come ready from the view model.
Rectangle {
    id: root

    // {label, value, unit, color, live}
    property var cells: []
    // {label, value, last}
    property var facts: []
    // Maps a token name to its colour.
    property var colorOf: function(name) { return OstrelTheme.tokens.ink }

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "vpn-details-drawer"
    implicitHeight: column.implicitHeight + 2
    height: visible ? implicitHeight : 0
    // The hairline shows through the grid's 1 px gaps.
    color: root.tokens.hairline
    border.color: root.tokens.hairline
    border.width: 1
    radius: 12
    clip: true

    Column {
        id: column
        x: 1
        y: 1
        width: root.width - 2

        Grid {
            id: grid
            width: parent.width
            columns: 2
            spacing: 1
            Repeater {
                model: root.cells
                delegate: Rectangle {
                    required property var modelData
                    objectName: "vpn-drawer-cell"
                    width: (grid.width - 1) / 2
                    height: 64
                    color: root.tokens.surface

                    Column {
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 6
                        Row {
                            spacing: 5
                            Rectangle {
                                visible: modelData.live
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5
                                height: 5
                                radius: 2.5
                                color: root.tokens.ok
                            }
                            OstrelLabel {
                                mono: true
                                size: 9
                                elide: Text.ElideRight
                                color: root.tokens.ink50
                                text: modelData.label
                            }
                        }
                        Item {
                            width: parent.width
                            height: value.height
                            OstrelLabel {
                                id: value
                                width: Math.min(implicitWidth, parent.width - unit.implicitWidth - 4)
                                mono: true
                                size: 20
                                weight: 500
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 10
                                color: root.colorOf(modelData.color)
                                text: modelData.value
                            }
                            OstrelLabel {
                                id: unit
                                visible: modelData.unit !== ""
                                x: value.contentWidth + 4
                                anchors.baseline: value.baseline
                                mono: true
                                size: 10
                                color: root.tokens.ink50
                                text: modelData.unit
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: root.tokens.hairline
        }

        Repeater {
            model: root.facts
            delegate: Rectangle {
                required property var modelData
                width: column.width
                height: 34
                color: root.tokens.surface
                OstrelLabel {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 9
                    color: root.tokens.ink50
                    text: modelData.label
                }
                OstrelLabel {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 11
                    elide: Text.ElideRight
                    text: modelData.value
                }
                Rectangle {
                    visible: !modelData.last
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.tokens.hairline
                }
            }
        }
    }
}
