import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/appearance": the six launcher icons in two columns. Its rules live in
// AppearanceScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.appearanceModel(root)

    objectName: "appearanceScreen"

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
        contentHeight: grid.height + 32
        clip: true

        Grid {
            id: grid

            readonly property real tileWidth: (width - 12) / 2

            x: 20
            y: 12
            width: parent.width - 40
            columns: 2
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: root.vm.tiles

                Item {
                    id: tile

                    required property var modelData

                    objectName: "appIcon." + modelData.label
                    width: grid.tileWidth
                    height: grid.tileWidth / 0.85
                    Accessible.role: Accessible.Button
                    Accessible.name: tile.modelData.label

                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: root.tokens.surface
                        border.width: tile.modelData.current ? 2 : 1
                        border.color: tile.modelData.current ? root.tokens.accent : root.tokens.hairline
                    }

                    Image {
                        id: picture

                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 16
                        width: parent.width - 48
                        height: width
                        source: tile.modelData.source
                        sourceSize.width: 256
                        sourceSize.height: 256
                        smooth: true
                    }

                    OstrelLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: picture.bottom
                        anchors.topMargin: 10
                        size: 13
                        weight: 600
                        text: tile.modelData.label
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        pressable: !root.vm.loading
                        onActivated: root.vm.select(tile.modelData.icon, root)
                    }
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
