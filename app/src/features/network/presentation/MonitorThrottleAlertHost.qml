import QtQuick
import Ostrel.Network

// Over the shell's branches: shows the throttle alerts above every tab. Its rules live in
// MonitorThrottleAlertHost.
Item {
    id: root

    readonly property var vm: NetworkScreens.throttleAlertHost(root)

    objectName: "monitor-throttle-alert-host"
}
