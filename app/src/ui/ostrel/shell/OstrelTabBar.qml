import QtQuick
import Ostrel.Ui

// The five-tab bar of the shell: the tabs not hidden, each an equal share of the width, the
// current one in the accent colour, a dot on badged tabs. A tap on any part of a tab asks for
// it (the current tab too).
Rectangle {
    id: root

    property int current: OstrelTab.Vpn
    property var hidden: []
    property var badged: []
    signal selected(int tab)

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property var tabs: OstrelTabs.visible(root.hidden)

    implicitWidth: 360
    implicitHeight: 10 + tabRow.height
    color: tokens.bg

    Rectangle {
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }

    Row {
        id: tabRow

        x: 6
        y: 10
        width: root.width - 12

        Repeater {
            model: root.tabs

            delegate: OstrelPressable {
                id: tab

                required property var modelData
                readonly property int tabValue: modelData
                readonly property bool isCurrent: tabValue === root.current
                readonly property bool isBadged: root.badged.indexOf(tabValue) >= 0
                readonly property color tint: isCurrent ? "#FF4200" : root.tokens.ink50

                objectName: "tab." + OstrelTabs.caption(tabValue).toLowerCase()
                width: tabRow.width / Math.max(1, root.tabs.length)
                height: column.implicitHeight + 10
                ringOutset: 0
                stepsAlongRow: true
                onActivated: root.selected(tabValue)

                Accessible.role: Accessible.Button
                Accessible.name: OstrelTabs.accessibleName(tabValue, isBadged)
                Accessible.selected: isCurrent
                Accessible.onPressAction: root.selected(tabValue)

                Column {
                    id: column

                    y: 4
                    width: parent.width
                    spacing: 3

                    Item {
                        width: 20
                        height: 20
                        anchors.horizontalCenter: parent.horizontalCenter

                        OstrelIcon {
                            name: OstrelTabs.icon(tab.tabValue)
                            size: 20
                            color: tab.tint
                            strokeWidth: 1.8
                        }

                        OstrelDot {
                            objectName: "tab-badge"
                            visible: tab.isBadged
                            x: 20 + 5 - width
                            y: -2
                        }
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: OstrelTabs.caption(tab.tabValue)
                        textFormat: Text.PlainText
                        color: tab.tint
                        font: OstrelText.mono(8.5, 0.08, tab.isCurrent ? 600 : 400)
                    }
                }
            }
        }
    }
}
