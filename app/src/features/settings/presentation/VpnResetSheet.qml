import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// The VPN reset's confirmation sheet. It owns its VpnResetSheetModel, so a reset still
// running when the sheet goes ends without a toast.
Item {
    id: sheetRoot

    property var controller
    property var dialog
    property OstrelTokens tokens: OstrelTheme.tokens
    property var vm: SettingsScreens.resetSheetModel(sheetRoot)

    objectName: "settings.resetSheet"
    OstrelTheme.tokens: sheetRoot.tokens
    implicitHeight: sheetColumn.implicitHeight + 34

    Connections {
        target: Texts
        function onChanged() { sheetRoot.vm.retranslate() }
    }

    Connections {
        target: sheetRoot.vm
        function onCloseRequested() { if (sheetRoot.dialog) sheetRoot.dialog.close() }
    }

    Rectangle {
        anchors.fill: parent
        color: sheetRoot.tokens.surface

        Rectangle {
            width: parent.width
            height: 1
            color: sheetRoot.tokens.hairline
        }
    }

    Column {
        id: sheetColumn

        x: 20
        y: 14
        width: parent.width - 40
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: sheetRoot.tokens.hairline
        }

        Item { width: 1; height: 18 }

        Rectangle {
            width: 44
            height: 44
            color: "transparent"
            border.width: 1
            border.color: sheetRoot.tokens.danger

            OstrelIcon {
                anchors.centerIn: parent
                name: OstrelIconName.Refresh
                size: 20
                color: sheetRoot.tokens.danger
            }
        }

        Item { width: 1; height: 14 }

        OstrelLabel {
            width: parent.width
            size: 20
            weight: 700
            letter: -0.02
            wrapMode: Text.Wrap
            text: sheetRoot.vm.texts.title
        }

        Item { width: 1; height: 8 }

        OstrelLabel {
            width: parent.width
            size: 13
            lineHeight: 1.45
            wrapMode: Text.Wrap
            color: sheetRoot.tokens.ink72
            text: sheetRoot.vm.texts.body
        }

        Item { visible: sheetRoot.vm.failed; width: 1; height: 10 }

        OstrelLabel {
            objectName: "settings.resetSheet.failed"
            visible: sheetRoot.vm.failed
            width: parent.width
            size: 13
            wrapMode: Text.Wrap
            color: sheetRoot.tokens.danger
            text: sheetRoot.vm.texts.failed
        }

        Item { width: 1; height: 10 }

        OstrelLabel {
            width: parent.width
            size: 12
            lineHeight: 1.4
            wrapMode: Text.Wrap
            color: sheetRoot.tokens.ink50
            text: sheetRoot.vm.texts.recovery
        }

        Item { width: 1; height: 20 }

        Row {
            width: parent.width
            spacing: 10

            OstrelBtn {
                objectName: "settings.resetSheet.cancel"
                width: (parent.width - 10) / 2
                label: sheetRoot.vm.texts.cancel
                variant: OstrelBtnVariant.Outline
                size: OstrelBtnSize.Lg
                disabled: sheetRoot.vm.busy
                action: function() { sheetRoot.dialog.close() }
            }

            OstrelBtn {
                objectName: "settings.resetSheet.reset"
                width: (parent.width - 10) / 2
                label: sheetRoot.vm.texts.reset
                variant: OstrelBtnVariant.Danger
                size: OstrelBtnSize.Lg
                disabled: sheetRoot.vm.busy
                action: function() { sheetRoot.vm.reset(sheetRoot) }
            }
        }
    }
}
