import QtQuick
import Ostrel.Ui

// The window's floating-notice messenger and the place its toasts appear: put one over the
// root content. Screens show toasts with OstrelToasts.show(item, message, options, onAction)
// (or showOstrelToast in C++); it takes no input outside the toast.
Item {
    id: host

    readonly property alias messenger: messenger

    anchors.fill: parent
    z: 1000

    OstrelToastMessenger {
        id: messenger
        host: host
    }

    // Built only while a toast shows.
    Loader {
        active: messenger.showing
        x: 12
        width: host.width - 24
        y: host.height - messenger.bottomMargin - height
        sourceComponent: OstrelToast {
            message: messenger.message
            kind: messenger.kind
            actionLabel: messenger.actionLabel
            hasOnAction: messenger.hasAction
            onActionTriggered: messenger.runAction()
        }
    }
}
