import QtQuick
import Ostrel.Ui

// The kill switch's blocking dialog: disconnect, or pick another location. Closes with
// "disconnect" or "pick".
OstrelDialog {
    id: root

    property var vm: null

    title: root.vm ? root.vm.killSwitchTexts.title : ""
    message: root.vm ? root.vm.killSwitchTexts.body : ""

    OstrelDialogAction {
        objectName: "kill-switch-blocking-disconnect"
        label: root.vm ? root.vm.killSwitchTexts.disconnect : ""
        action: function() { root.dialog.close("disconnect") }
    }
    OstrelDialogAction {
        objectName: "kill-switch-blocking-pick"
        primary: true
        label: root.vm ? root.vm.killSwitchTexts.pick : ""
        action: function() { root.dialog.close("pick") }
    }
}
