import QtQuick
import Ostrel.Ui
import Ostrel.L10n

// The page of an area the account has not been granted: a back bar, the title, the body and
// a back button, which go back to the page below, or home when there is none.
OstrelScaffold {
    id: root

    property var page
    property var app

    objectName: "featureUnavailablePage"

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.app.backOrHome()
    }

    Column {
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: bar.height / 2
        spacing: 12

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 22
            weight: 600
            text: Texts.tr.t("featureUnavailable.title")
        }

        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 15
            color: OstrelTheme.tokens.ink50
            text: Texts.tr.t("featureUnavailable.body")
        }

        Item {
            width: 1
            height: 12
        }

        OstrelBtn {
            objectName: "featureUnavailableBack"
            label: Texts.tr.t("common.back")
            variant: OstrelBtnVariant.Secondary
            size: OstrelBtnSize.Lg
            tone: OstrelTone.Technical
            fullWidth: true
            action: () => root.app.backOrHome()
        }
    }
}
