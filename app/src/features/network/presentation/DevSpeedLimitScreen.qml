import QtQuick
import Ostrel.Ui
import Ostrel.Network

// "/settings/developer/speed-limits": each app's upload and download limit. Its rules live in
// DevSpeedLimitModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: NetworkScreens.devSpeedLimitModel(root)

    objectName: "devSpeedLimitScreen"

    Component.onCompleted: root.vm.setToastContext(root)

    OstrelNavBar {
        id: bar
        width: parent.width
        title: root.vm.title
        showBack: true
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink72
                text: root.vm.note
            }
            Item { width: 1; height: root.vm.connected ? 0 : 8 }
            OstrelLabel {
                objectName: "dev-speed-not-connected"
                visible: !root.vm.connected
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: "#FF4200"
                text: root.vm.notConnectedText
            }
            Item { width: 1; height: root.vm.apps.length === 0 ? 24 : 16 }
            OstrelLabel {
                objectName: "dev-speed-empty"
                visible: root.vm.apps.length === 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink50
                text: root.vm.emptyText
            }

            Repeater {
                model: root.vm.apps
                delegate: Item {
                    id: entry
                    required property var modelData
                    width: column.width
                    height: cardBody.implicitHeight + 36

                    Rectangle {
                        objectName: entry.modelData.key
                        width: parent.width
                        height: cardBody.implicitHeight + 24
                        y: 0
                        radius: 12
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline

                        Column {
                            id: cardBody
                            x: 14
                            y: 12
                            width: parent.width - 28
                            spacing: 10
                            OstrelLabel {
                                size: 13
                                weight: 600
                                letter: -0.01
                                color: root.tokens.ink
                                text: entry.modelData.name
                            }
                            MonitorLimitRow {
                                width: parent.width
                                label: "Upload"
                                accent: "#FF4200"
                                rate: entry.modelData.upRate
                                cap: entry.modelData.upCap
                                onPicked: (value) => root.vm.pickChoice(entry.modelData.name, "up", value)
                            }
                            MonitorLimitRow {
                                width: parent.width
                                label: "Download"
                                accent: root.tokens.ok
                                rate: entry.modelData.downRate
                                cap: entry.modelData.downCap
                                onPicked: (value) => root.vm.pickChoice(entry.modelData.name, "down", value)
                            }
                        }
                    }
                }
            }
        }
    }
}
