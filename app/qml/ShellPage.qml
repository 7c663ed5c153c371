import QtQuick
import Ostrel.Ui

// The page of the tab shell: the current branch's page stack above the tab bar. Every branch
// that has been shown stays alive beside the others, each with its own stack; only the current
// one shows.
// While the on-screen keyboard is open the tab bar and the home indicator give their room
// to the branch. Over the branches, for as long as the shell is shown, the network monitor's
// throttle alerts, the eSIM order watcher (it says when a paid order is ready) and, outermost,
// the support watcher, which polls the unread replies (the settings tab's dot) and shows its
// reply banner.
Rectangle {
    id: root

    property var page
    property var app
    readonly property var shell: app ? app.shell : null
    readonly property bool barsShown: shell ? shell.tabBarShown : true

    objectName: "shellPage"
    color: OstrelTheme.tokens.bg

    Binding {
        target: root.shell
        property: "keyboardInset"
        value: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    }

    // The current branch above the tab bar and the home indicator, or over the whole page
    // while they are hidden.
    Item {
        id: branches

        objectName: "shellBranches"
        width: parent.width
        height: parent.height - (root.barsShown ? tabBar.height + homeIndicator.height : 0)

        Repeater {
            model: root.app ? root.app.router.branches : []

            delegate: PageStackView {
                required property var modelData
                required property int index

                objectName: "branchPageStack"
                anchors.fill: parent
                visible: index === (root.shell ? root.shell.currentTab : 0)
                focus: visible

                pages: !root.shell || root.shell.builtTabs.indexOf(index) >= 0 ? modelData : null
                app: root.app
            }
        }
    }

    // Toasts float above the tab bar while it shows.
    OstrelToastAvoid {
        id: tabBarRoom

        y: branches.height
        width: parent.width
        visible: root.barsShown

        // Escape on the tabs of a pushed page goes back, as it does on the page.
        Keys.onEscapePressed: (event) => {
            const branch = root.app && root.shell ? root.app.router.branches[root.shell.currentTab] : null
            if (branch && branch.count > 1)
                root.app.router.pop()
            else
                event.accepted = false
        }

        OstrelTabBar {
            id: tabBar

            objectName: "shellTabBar"
            current: root.shell ? root.shell.currentTab : 0
            hidden: root.shell ? root.shell.hiddenTabs : []
            badged: root.shell ? root.shell.badgedTabs : []
            onSelected: tab => root.shell.tapTab(tab)
        }
    }

    OstrelHomeIndicator {
        id: homeIndicator

        y: tabBarRoom.y + tabBarRoom.height
        width: parent.width
        visible: root.barsShown
    }

    // The watchers below show nothing until something happens: they are built after the
    // window's first frame. From the branches out: the network monitor's throttle alerts, the
    // eSIM order watcher with its "ready" banner, and the support watcher with its reply
    // banner, each above the one before.
    Loader {
        objectName: "monitorThrottleAlertHost"
        x: branches.x
        y: branches.y
        width: branches.width
        height: branches.height
        active: !root.app || root.app.firstFrameShown !== false
        source: "qrc:/ostrel/network/MonitorThrottleAlertHost.qml"
    }

    Loader {
        objectName: "esimOrderWatcher"
        x: branches.x
        y: branches.y
        width: branches.width
        height: branches.height
        active: !root.app || root.app.firstFrameShown !== false
        source: "qrc:/ostrel/esim/EsimOrderWatcher.qml"
    }

    Loader {
        id: supportWatcher

        objectName: "supportUnreadWatcher"
        x: branches.x
        y: branches.y
        width: branches.width
        height: branches.height
        active: !root.app || root.app.firstFrameShown !== false
        source: "qrc:/ostrel/support/SupportUnreadWatcher.qml"
    }

    Binding {
        target: root.shell
        property: "unreadSupportReplies"
        value: supportWatcher.item ? supportWatcher.item.vm.unreadCount : 0
        when: root.shell !== null
    }
}
