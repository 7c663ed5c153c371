import QtQuick
import Ostrel.Ui
import Ostrel.Network

// "/settings/developer/signal" and "/settings/developer/transport": one network tool. Its
// rules live in DevNetworkPanelModel and the panels' models.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: NetworkScreens.devNetworkPanelModel(String(root.page && root.page.arguments ? root.page.arguments.panel || "" : ""), root)

    objectName: "devNetworkPanelScreen"

    OstrelNavBar {
        id: bar
        width: parent.width
        title: root.vm.title
        showBack: true
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: loader.height + 32
        clip: true

        Loader {
            id: loader
            x: 16
            y: 16
            width: parent.width - 32
            sourceComponent: root.vm.panel === "transport" ? transport : signal
        }
    }

    Component {
        id: signal
        SignalPanel { }
    }
    Component {
        id: transport
        TransportPanel { }
    }
}
