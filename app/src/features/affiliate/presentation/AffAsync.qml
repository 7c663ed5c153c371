import QtQuick
import Ostrel.Ui

// An affiliate page's loaded content inside its scrolling column: the content once the value
// is there, else the spinner or the retry in a block of its own height.
Item {
    id: root

    // The page model's OstrelAsyncRetryModel.
    required property var retry
    default property alias content: body.data
    property real spacing: 14

    width: parent ? parent.width : 0
    height: root.retry.view === OstrelAsyncRetryModel.Data ? body.implicitHeight : 260

    OstrelAsyncRetry {
        anchors.fill: parent
        model: root.retry

        Column {
            id: body

            width: parent.width
            spacing: root.spacing
        }
    }
}
