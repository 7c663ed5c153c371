import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/devices/link/code": the code typed by hand. Its rules live in DeviceLinkCodeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.linkCodeModel(root)

    objectName: "deviceLinkScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.texts.title
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form

            x: 20
            y: 16
            width: parent.width - 40
            spacing: 0

            OstrelLabel {
                width: parent.width
                size: 15
                weight: 600
                text: root.vm.texts.enterTitle
            }

            Item { width: 1; height: 4 }

            OstrelLabel {
                width: parent.width
                size: 13
                wrapMode: Text.Wrap
                color: root.tokens.ink72
                text: root.vm.texts.enterBody
            }

            Item { width: 1; height: 18 }

            OstrelInput {
                objectName: "devices.link.codeInput"
                width: parent.width
                label: root.vm.texts.codeLabel
                placeholder: "XXXX-XXXX"
                formatter: root.vm.formatter
                autocorrect: false
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                enterKeyType: Qt.EnterKeyGo
                error: root.vm.error
                onEdited: (text) => { root.vm.text = text }
                onSubmitted: root.vm.submit()

                Binding on text { value: root.vm.text }
            }

            Item { width: 1; height: 18 }

            OstrelBtn {
                objectName: "devices.link.continue"
                width: parent.width
                label: root.vm.texts["continue"]
                size: OstrelBtnSize.Lg
                tone: OstrelTone.Technical
                action: root.vm.canContinue ? function() { root.vm.submit() } : null
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
