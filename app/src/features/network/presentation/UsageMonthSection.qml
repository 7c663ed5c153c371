import QtQuick
import Ostrel.Ui
import Ostrel.Network

// The month's usage under the live cards. Its rules live in UsageMonthModel.
Column {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    function tone(name) { return name.startsWith("#") ? name : root.tokens[name] }

    objectName: "usage-month"

    Item { width: 1; height: 22 }
    Item {
        width: parent.width
        height: header.implicitHeight
        OstrelLabel { id: header; mono: true; size: 9; letter: 0.18; color: root.tokens.ink; text: root.vm.headerText }
        Rectangle {
            x: header.implicitWidth + 8
            width: Math.max(0, parent.width - x - daysLeft.implicitWidth - 8)
            height: 1
            anchors.verticalCenter: parent.verticalCenter
            color: root.tokens.hairline
        }
        OstrelLabel {
            id: daysLeft
            objectName: "usage-month-days-left"
            anchors.right: parent.right
            mono: true
            size: 9
            letter: 0.12
            color: root.tokens.ink50
            text: root.vm.daysLeftText
        }
    }
    Item { width: 1; height: 8 }
    Rectangle {
        objectName: "usage-month-empty"
        visible: root.vm.state === "empty"
        width: parent.width
        height: visible ? emptyLabel.implicitHeight + 28 : 0
        radius: 12
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        OstrelLabel {
            id: emptyLabel
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28
            wrapMode: Text.Wrap
            size: 12.5
            color: root.tokens.ink50
            text: root.vm.emptyText
        }
    }
    Loader {
        width: parent.width
        active: root.vm.state === "panel"
        sourceComponent: Column {
            width: root.width
            UsageMonthPanel { width: parent.width; vm: root.vm }
            Item { width: 1; height: 10 }
            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                mono: true
                size: 8
                letter: 0.14
                color: root.tokens.ink50
                text: root.vm.hintText
            }
        }
    }
}
