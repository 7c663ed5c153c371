import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.Esim

// The layer the shell puts over its content for the order watcher: the "ready" banner, 12
// from the sides and 8 from the top. The checks, the backoff and the 8 s live in
// EsimOrderWatcherModel.
Item {
    id: root

    property var vm: EsimScreens.orderWatcher(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    Item {
        x: 12
        y: 8
        width: root.width - 24
        height: banner.height

        Rectangle {
            id: banner

            objectName: root.vm.bannerShown ? root.vm.bannerKey : "esim-ready-banner"
            visible: root.vm.bannerShown
            width: parent.width
            height: bannerRow.implicitHeight + 24
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline
            Accessible.role: Accessible.Button
            Accessible.name: root.vm.bannerTitle
            Accessible.description: root.vm.bannerBody
            Accessible.onPressAction: root.vm.tapBanner()

            // The soft shadow under the banner.
            Rectangle {
                z: -1
                y: 4
                width: parent.width
                height: parent.height
                color: Qt.rgba(0, 0, 0, 0.2)
                opacity: 0.5
                radius: 2
            }

            Rectangle {
                width: 3
                height: parent.height
                color: root.tokens.accent
            }

            RowLayout {
                id: bannerRow

                x: 16
                y: 12
                width: parent.width - 28
                spacing: 12

                OstrelIcon {
                    name: OstrelIconName.Sim
                    size: 18
                    color: root.tokens.accent
                }

                Column {
                    Layout.fillWidth: true
                    spacing: 2

                    OstrelLabel {
                        width: parent.width
                        size: 14
                        weight: 600
                        elide: Text.ElideRight
                        text: root.vm.bannerTitle
                    }

                    OstrelLabel {
                        width: parent.width
                        size: 12
                        elide: Text.ElideRight
                        color: root.tokens.ink50
                        text: root.vm.bannerBody
                    }
                }

                OstrelIcon {
                    name: OstrelIconName.ChevRight
                    size: 14
                    color: root.tokens.ink50
                }
            }

            TapHandler {
                onTapped: root.vm.tapBanner()
            }
        }
    }
}
