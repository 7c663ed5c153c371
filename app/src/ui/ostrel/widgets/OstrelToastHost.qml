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

    // Built only while a toast shows, and named by file so that it compiles only then too.
    Loader {
        active: messenger.showing
        x: 12
        width: host.width - 24
        y: host.height - messenger.bottomMargin - height
        source: "OstrelToast.qml"
        onLoaded: {
            item.message = Qt.binding(() => messenger.message)
            item.kind = Qt.binding(() => messenger.kind)
            item.actionLabel = Qt.binding(() => messenger.actionLabel)
            item.hasOnAction = Qt.binding(() => messenger.hasAction)
            item.actionTriggered.connect(messenger.runAction)
        }
    }
}
