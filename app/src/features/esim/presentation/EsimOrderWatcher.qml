import QtQuick
import Ostrel.Ui
import Ostrel.Esim

// The layer the shell puts over its content for the order watcher: the "ready" banner. The
// checks, the backoff and the 8 s live in EsimOrderWatcherModel.
Item {
    id: root

    property var vm: EsimScreens.orderWatcher(root)

    OstrelShellBanner {
        bannerName: root.vm.bannerShown ? root.vm.bannerKey : "esim-ready-banner"
        shown: root.vm.bannerShown
        title: root.vm.bannerTitle
        body: root.vm.bannerBody
        icon: OstrelIconName.Sim
        onTapped: root.vm.tapBanner()
    }
}
