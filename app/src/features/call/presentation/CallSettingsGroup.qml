import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// The phone line's group of the settings home: its caption and one row that opens
// "/call/plan". Its rules live in CallSettingsGroupModel.
Column {
    id: root

    property var vm: CallScreens.settingsGroupModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "settings-call-group"
    width: parent ? parent.width : 360
    topPadding: 14
    spacing: 6

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelLabel {
        mono: true
        size: 9
        letter: 0.18
        color: root.tokens.ink50
        text: root.vm.caption
    }

    Rectangle {
        objectName: "settings-call-plan"
        width: parent.width
        height: 60
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline
        Accessible.role: Accessible.Button
        Accessible.name: root.vm.title
        Accessible.onPressAction: root.vm.open()

        Rectangle {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            color: root.tokens.surface2

            OstrelIcon {
                anchors.centerIn: parent
                name: OstrelIconName.Phone
                size: 16
                color: root.tokens.ink
            }
        }

        Column {
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 56 - value.width - 40

            OstrelLabel { size: 14; weight: 500; text: root.vm.title }
            OstrelLabel {
                width: parent.width
                elide: Text.ElideRight
                size: 12
                color: root.tokens.ink50
                text: root.vm.subtitle
            }
        }

        OstrelLabel {
            id: value

            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 11
            color: root.tokens.ink50
            text: root.vm.value
        }

        OstrelIcon {
            id: chevron

            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: OstrelIconName.ChevRight
            size: 14
            color: root.tokens.ink50
        }

        MouseArea {
            anchors.fill: parent
            onClicked: root.vm.open()
        }
    }
}
