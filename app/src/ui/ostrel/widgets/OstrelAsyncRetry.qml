import QtQuick
import Ostrel.Ui

// Where a screen shows an asynchronously loaded value: the screen's view (the children) with
// data, "Loading…" or "Reconnecting…" with a spinner, what went wrong with "RETRY NOW", or the
// region text. The
// model (an OstrelAsyncRetryModel the view model feeds) holds the rules and the timers.
Item {
    id: root

    required property OstrelAsyncRetryModel model
    default property alias content: dataView.data

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    Item {
        id: dataView
        anchors.fill: parent
        visible: root.model.view === OstrelAsyncRetryModel.Data
    }

    Column {
        visible: root.model.view === OstrelAsyncRetryModel.Status
        anchors.centerIn: parent
        spacing: 0

        OstrelSpinner {
            objectName: "async-retry-spinner"
            visible: root.model.spinner
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Item { visible: root.model.spinner; width: 1; height: 12 }

        Text {
            objectName: "async-retry-label"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.label
            textFormat: Text.PlainText
            color: root.tokens.ink50
            font: OstrelText.mono(11, 0.1)
        }

        Item { visible: root.model.retryAction; width: 1; height: 12 }

        Item {
            visible: root.model.retryAction
            objectName: "async-retry-now"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retry.implicitWidth + 32
            height: retry.implicitHeight + 12
            Accessible.role: Accessible.Button
            Accessible.name: retry.text
            Accessible.onPressAction: root.model.retryNow()

            Text {
                id: retry
                anchors.centerIn: parent
                text: "RETRY NOW"
                textFormat: Text.PlainText
                color: "#FF4200"
                font: OstrelText.mono(10, 0.14, 600)
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.model.retryNow()
            }
        }
    }

    Text {
        objectName: "async-retry-region"
        visible: root.model.view === OstrelAsyncRetryModel.RegionUnavailable
        anchors.centerIn: parent
        width: root.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.model.regionText
        textFormat: Text.PlainText
        color: root.tokens.ink72
        font: OstrelText.sans(14, -0.01)
    }
}
