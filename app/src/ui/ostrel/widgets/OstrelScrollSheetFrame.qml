import QtQuick
import QtQuick.Templates as T
import Ostrel.Ui
import Ostrel.L10n

// The modal bottom-sheet route around a sheet's content: the barrier (a tap or Escape closes), the
// sheet sliding with its controller, and the close with the controller's closing animation.
// The content gets `controller` and `dialog`; it wraps itself in the caller's tokens.
T.Popup {
    id: frame

    required property QtObject handle
    required property OstrelSheetController controller
    property Component content: null
    property var contentProperties: ({})
    property color barrierColor: Qt.rgba(0, 0, 0, 0.54)
    property var result
    property Item body: null

    modal: true
    // Takes the keyboard while open, so that Escape closes it with no field focused.
    focus: true
    dim: false
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    background: null

    function dismiss(value) {
        frame.result = value
        frame.controller.close()
    }

    contentItem: Item {
        id: area

        focus: true
        Keys.onEscapePressed: frame.dismiss(undefined)

        Rectangle {
            anchors.fill: parent
            color: frame.barrierColor
            opacity: frame.controller.value
            Accessible.role: Accessible.Button
            Accessible.name: Texts.tr.t("common.close")
            Accessible.onPressAction: frame.dismiss(undefined)

            MouseArea {
                anchors.fill: parent
                onClicked: frame.dismiss(undefined)
            }
        }

        // Within the same centred column as the pages in a wide window.
        Item {
            id: sheet
            width: Math.min(area.width, OstrelDialogs.columnWidth)
            height: Math.min(frame.body ? frame.body.implicitHeight : 0, area.height)
            x: Math.round((area.width - width) / 2)
            y: area.height - height * frame.controller.value

            // A click on the sheet that none of its controls takes stays on the sheet: under
            // it is the barrier, which would close it.
            MouseArea {
                anchors.fill: parent
            }
        }
    }

    Connections {
        target: frame.controller
        function onDismissed() { frame.close() }
    }
    Connections {
        target: frame.handle
        function onCloseRequested(value) { frame.dismiss(value) }
    }

    onOpened: {
        OstrelDialogs.surfaceOpened(area)
        frame.controller.open()
    }
    onClosed: {
        OstrelDialogs.surfaceClosed(area)
        frame.handle.finish(frame.result)
    }

    Component.onCompleted: {
        if (!frame.content)
            return
        const properties = Object.assign({}, frame.contentProperties)
        frame.body = frame.content.createObject(sheet, properties)
        if (!frame.body)
            return
        frame.body.width = Qt.binding(() => sheet.width)
        frame.body.height = Qt.binding(() => sheet.height)
        if ("controller" in frame.body)
            frame.body.controller = frame.controller
        if ("dialog" in frame.body)
            frame.body.dialog = frame.handle
    }
}
