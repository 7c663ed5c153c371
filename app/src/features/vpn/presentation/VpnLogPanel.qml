import QtQuick
import Ostrel.Ui

// The home screen's native log panel (developer mode). Its rules live in VpnLogPanelModel.
Rectangle {
    id: root

    property var vm: null
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "vpn-log-panel"
    implicitHeight: column.implicitHeight + 20
    color: root.tokens.surface
    border.color: root.tokens.hairline
    border.width: 1

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Item {
            width: parent.width
            height: 18
            OstrelLabel {
                width: parent.width - actions.width - 8
                elide: Text.ElideRight
                mono: true
                size: 9
                color: root.tokens.ink50
                text: root.vm ? root.vm.title : ""
            }
            Row {
                id: actions
                anchors.right: parent.right
                spacing: 16
                OstrelLabel {
                    objectName: "vpn-log-copy"
                    mono: true
                    size: 10
                    topPadding: 4
                    bottomPadding: 4
                    color: root.tokens.ok2
                    text: "COPY"
                    OstrelPressable { anchors.fill: parent; onActivated: root.vm.copy() }
                }
                OstrelLabel {
                    objectName: "vpn-log-clear"
                    mono: true
                    size: 10
                    topPadding: 4
                    bottomPadding: 4
                    color: root.tokens.ink50
                    text: "CLEAR"
                    OstrelPressable { anchors.fill: parent; onActivated: root.vm.clear() }
                }
            }
        }

        OstrelLabel {
            visible: root.vm !== null && root.vm.lines.length === 0
            mono: true
            size: 9
            color: root.tokens.ink50
            text: root.vm ? root.vm.placeholder : ""
        }

        ListView {
            id: logList

            visible: root.vm !== null && root.vm.lines.length > 0
            width: parent.width
            // Set after the list has laid out its rows, whose height it follows: set at once,
            // each new height would lay them out again within the same pass.
            Binding on height {
                value: logList.visible ? Math.min(logList.contentHeight, root.vm.maxListHeight) : 0
                delayed: true
            }
            clip: true
            verticalLayoutDirection: ListView.BottomToTop
            model: root.vm ? root.vm.lines.slice().reverse() : []
            delegate: OstrelLabel {
                required property var modelData
                width: ListView.view.width
                wrapMode: Text.WrapAnywhere
                mono: true
                size: 9
                color: modelData.warn ? root.tokens.danger : root.tokens.ink50
                text: modelData.text
            }
        }
    }
}
