import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The cap line, one bar per day to today with its axis labels, and the table.
Rectangle {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    function tone(name) { return name.startsWith("#") ? name : root.tokens[name] }

    objectName: "usage-month-panel"
    implicitHeight: body.implicitHeight + 2
    radius: 12
    color: root.tokens.surface
    border.width: 1
    border.color: root.tokens.hairline

    Column {
        id: body
        x: 1
        y: 1
        width: parent.width - 2

        // The cap line.
        Item {
            objectName: "usage-month-cap"
            width: parent.width
            height: capColumn.implicitHeight + 24
            Column {
                id: capColumn
                x: 14
                y: 12
                width: parent.width - 28
                Flow {
                    width: parent.width
                    spacing: 8
                    Row {
                        objectName: "usage-month-cap-text"
                        spacing: 4
                        OstrelLabel {
                            visible: root.vm.hasAccount
                            anchors.bottom: parent.bottom
                            mono: true
                            size: 15
                            color: root.tokens.ink
                            text: root.vm.capUsed
                        }
                        OstrelLabel {
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: root.vm.hasAccount ? 1 : 0
                            mono: true
                            size: 12
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            color: root.vm.hasAccount ? root.tokens.ink50 : root.tokens.ink
                            text: root.vm.capRest
                        }
                    }
                    OstrelLabel {
                        objectName: "usage-month-avg-proj"
                        mono: true
                        size: 9
                        letter: 0.06
                        color: root.tokens.ink50
                        text: root.vm.avgProjText
                    }
                }
                Item { width: 1; height: root.vm.showCapBar ? 7 : 0 }
                Item {
                    objectName: "usage-month-cap-bar"
                    visible: root.vm.showCapBar
                    width: parent.width
                    height: visible ? 7 : 0
                    Rectangle { y: 2; width: parent.width; height: 3; color: root.tokens.surface2 }
                    Rectangle { y: 2; width: root.vm.capRatio * parent.width; height: 3; color: "#FF4200" }
                    Rectangle {
                        objectName: "usage-month-proj-tick"
                        x: root.vm.tickRatio * parent.width
                        width: 1
                        height: 7
                        color: root.tokens.ink50
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
        }

        // The bars and their axis labels.
        Item {
            width: parent.width
            height: 64 + 12 + 24
            Item {
                id: bars
                x: 14
                y: 12
                width: parent.width - 28
                height: 64
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: root.vm.barRows
                        delegate: Item {
                            id: day
                            required property var row
                            objectName: day.row.key
                            width: bars.width / root.vm.barRows.count
                            height: bars.height
                            Rectangle {
                                objectName: "bar"
                                x: 1
                                width: parent.width - 2
                                height: day.row.height
                                anchors.bottom: parent.bottom
                                color: root.tokens.surface2
                                border.width: day.row.selected ? 1 : 0
                                border.color: root.tokens.ink
                                Column {
                                    anchors.fill: parent
                                    anchors.margins: day.row.selected ? 1 : 0
                                    rotation: 180
                                    Repeater {
                                        model: day.row.segments
                                        delegate: Rectangle {
                                            required property var modelData
                                            width: parent.width
                                            height: parent.height * modelData.weight / 1000
                                            color: root.tone(modelData.color)
                                        }
                                    }
                                }
                            }
                            OstrelPressable { anchors.fill: parent; onActivated: root.vm.selectDay(day.row.day) }
                        }
                    }
                }
                Repeater {
                    model: root.vm.axisLabels(bars.width)
                    delegate: OstrelLabel {
                        required property var modelData
                        x: modelData.left
                        y: 64 + 2
                        width: 60
                        horizontalAlignment: Text.AlignHCenter
                        font.family: "JetBrains Mono"
                        font.pixelSize: 8
                        font.letterSpacing: 0.64
                        color: modelData.today ? "#FF4200" : root.tokens.ink50
                        text: modelData.text
                    }
                }
            }
        }

        // The table.
        Repeater {
            model: root.vm.tableRows
            delegate: UsageMonthTableRow {
                required property var row
                width: body.width
                rowData: row
                tones: root.tone
                onTapped: root.vm.openApp(row.name)
            }
        }
    }
}
