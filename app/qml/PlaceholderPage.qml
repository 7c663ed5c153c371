import QtQuick
import Ostrel.Ui

// The page of an area whose screens are not in the app yet: it names the page.
OstrelScaffold {
    id: root

    property var page
    property var app

    objectName: "placeholderPage"

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: root.app ? root.app.router.canPop : false
        onBack: root.app.backOrHome()
    }

    Column {
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        OstrelLabel {
            objectName: "placeholderName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 18
            weight: 600
            text: root.page ? root.page.name : ""
        }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            mono: true
            size: 12
            color: OstrelTheme.tokens.ink50
            text: root.page ? root.page.location : ""
        }
    }
}
