import QtQuick
import Ostrel.Ui

// The router's page for a location it cannot show: why, with a way back.
OstrelScaffold {
    id: root

    property var page
    property var app

    objectName: "routerErrorPage"

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.app.backOrHome()
    }

    OstrelLabel {
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        mono: true
        size: 13
        text: root.page ? root.page.error : ""
    }
}
