import QtQuick
import Ostrel.Ui

// "<app> is being slowed down": OK, mute the app, or change its limit. The texts come from
// MonitorThrottleDialogTexts; each action closes with its choice.
OstrelDialog {
    id: root

    property var texts

    objectName: "monitor-throttle-dialog"
    title: root.texts.title
    message: root.texts.body

    OstrelDialogAction {
        objectName: "monitor-throttle-ok"
        label: root.texts.ok
        action: () => root.dialog.close("ok")
    }
    OstrelDialogAction {
        objectName: "monitor-throttle-mute"
        label: root.texts.mute
        action: () => root.dialog.close("mute")
    }
    OstrelDialogAction {
        objectName: "monitor-throttle-change"
        label: root.texts.change
        primary: true
        action: () => root.dialog.close("changeLimit")
    }
}
