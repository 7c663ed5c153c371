import QtQuick
import Ostrel.Ui
import Ostrel.Support

// The layer the shell puts over its content: the reply banner. The polling and the banner's
// rules live in SupportUnreadWatcherModel, which the shell reads for the settings tab's dot.
Item {
    id: root

    property var vm: SupportScreens.unreadWatcher(root)

    OstrelShellBanner {
        bannerName: "support-reply-banner"
        shown: root.vm.bannerShown
        title: root.vm.bannerTitle
        body: root.vm.bannerSubject
        icon: OstrelIconName.Mail
        onTapped: root.vm.tapBanner()
        onSwiped: velocityY => root.vm.swipeBanner(velocityY)
    }
}
