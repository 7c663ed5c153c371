import QtQuick
import QtQuick.Templates as T
import Ostrel.Ui

// The modal frame around a dialog body, above the whole window, in the caller's tokens. A tap
// on the barrier or Escape closes it with no result. Opened by showOstrelDialog and
// showOstrelConfirm (C++) or OstrelDialogs (QML).
T.Popup {
    id: frame

    required property QtObject handle
    property OstrelTokens tokens: OstrelTokenSets.light
    property Component content: null
    property var contentProperties: ({})
    // { cancelLabel, confirmLabel, message, title, destructive } for a confirmation.
    property var confirm: null
    property var result
    property Item body: null

    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    // The parent (the window's content) goes away first when the frame is destroyed.
    readonly property real roomWidth: parent ? parent.width : 0
    readonly property real roomHeight: parent ? parent.height : 0
    width: Math.min(420, roomWidth - 48)
    height: Math.min(holder.implicitHeight, roomHeight - 48)
    x: Math.round((roomWidth - width) / 2)
    y: Math.round((roomHeight - height) / 2)

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }

    background: Rectangle {
        color: frame.tokens.surface
        border.width: 1
        border.color: frame.tokens.hairline
    }

    contentItem: Item {
        id: holder
        OstrelTheme.tokens: frame.tokens
        implicitHeight: frame.body ? frame.body.implicitHeight : 0
    }

    Connections {
        target: frame.handle
        function onCloseRequested(value) {
            frame.result = value
            frame.close()
        }
    }

    onOpened: OstrelDialogs.surfaceOpened(holder)
    onClosed: {
        OstrelDialogs.surfaceClosed(holder)
        frame.handle.finish(frame.result)
    }

    Component.onCompleted: {
        const component = frame.confirm ? confirmBody : frame.content
        const properties = frame.confirm ? frame.confirm : frame.contentProperties
        if (!component)
            return
        frame.body = component.createObject(holder, properties)
        if (!frame.body)
            return
        frame.body.width = Qt.binding(() => holder.width)
        frame.body.height = Qt.binding(() => holder.height)
        if ("dialog" in frame.body)
            frame.body.dialog = frame.handle
    }

    Component {
        id: confirmBody

        OstrelDialog {
            id: confirmDialog

            property string cancelLabel
            property string confirmLabel
            property bool destructive: false

            OstrelDialogAction {
                label: confirmDialog.cancelLabel
                action: () => confirmDialog.dialog.close(false)
            }
            OstrelDialogAction {
                label: confirmDialog.confirmLabel
                primary: !confirmDialog.destructive
                destructive: confirmDialog.destructive
                action: () => confirmDialog.dialog.close(true)
            }
        }
    }
}
