import QtQuick
import Ostrel.Ui
import Ostrel.Network

// "/network": the eyebrow, hero and intro, the tab bar and the selected tab. Its rules live
// in NetworkAnalyzerModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: NetworkScreens.networkAnalyzerModel(root)

    objectName: "networkAnalyzerScreen"

    OstrelNavBar {
        id: bar
        width: parent.width
        title: root.vm.title
        showBack: true
        onBack: root.vm.back()
    }

    // One list for the whole screen, so that the usage tab's cards and destinations are built
    // as they scroll: the top and the tab bar are its header, the cards its rows, the rest of
    // the tab its footer.
    OstrelListView {
        id: list

        readonly property bool monitor: root.vm.tab !== "ping" && root.vm.tab !== "traceroute"

        objectName: "network-scroll"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: list.monitor ? root.vm.panel.rows : null

        header: Column {
            x: 16
            width: list.width - 32

            OstrelLabel {
                objectName: "network-eyebrow"
                width: parent.width
                mono: true
                size: 10
                color: root.tokens.ink50
                text: root.vm.eyebrow
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "network-hero"
                width: parent.width
                textFormat: Text.StyledText
                font: OstrelText.sans(26, -0.02, 700)
                lineHeight: 1.0
                color: root.tokens.ink
                text: root.vm.heroRich
            }
            Item { width: 1; height: 6 }
            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                lineHeight: 1.45
                color: root.tokens.ink72
                text: root.vm.intro
            }
            Item { width: 1; height: 14 }
            NetworkTabBar {
                width: parent.width
                tabs: root.vm.tabs
                onPicked: (tab) => root.vm.selectTab(tab)
            }
            Item { width: 1; height: 14 }
            Loader {
                width: parent.width
                // An inactive loader keeps the height of the item it had: none on the other tabs.
                height: item ? item.implicitHeight : 0
                active: list.monitor
                sourceComponent: monitorTop
            }
        }

        delegate: MonitorPanelRow {
            x: 16
            width: list.width - 32
            vm: root.vm.panel
        }

        footer: Column {
            x: 16
            width: list.width - 32

            Loader {
                width: parent.width
                sourceComponent: root.vm.tab === "ping" ? pingTab : root.vm.tab === "traceroute" ? traceTab : monitorEnd
            }
            Item { width: 1; height: 16 }
        }
    }

    Component {
        id: monitorTop
        Column {
            objectName: "network-monitor-tab"
            NetworkLiveNowHeader { width: parent.width; text: root.vm.liveNow }
            Item { width: 1; height: 8 }
            MonitorPanel { width: parent.width; vm: root.vm.panel }
        }
    }
    Component {
        id: monitorEnd
        Column {
            MonitorPanelEnd { width: parent.width; vm: root.vm.panel }
            UsageMonthSection { width: parent.width; vm: root.vm.month }
        }
    }
    Component {
        id: pingTab
        PingPanel { }
    }
    Component {
        id: traceTab
        TraceroutePanel { }
    }
}
