import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.Support

// The layer the shell puts over its content: the reply banner, 12 from the sides and 8 from
// the top, cross-fading in 220 ms. The polling and the banner's rules live in
// SupportUnreadWatcherModel, which the shell reads for the settings tab's dot.
Item {
    id: root

    property var vm: SupportScreens.unreadWatcher(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    Item {
        id: slot

        x: 12
        y: 8
        width: root.width - 24
        height: banner.height

        Rectangle {
            id: banner

            property real dragStart: 0

            objectName: "support-reply-banner"
            visible: opacity > 0
            opacity: root.vm.bannerShown ? 1 : 0
            width: parent.width
            height: bannerRow.implicitHeight + 24
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline
            Accessible.role: Accessible.Button
            Accessible.name: root.vm.bannerTitle
            Accessible.description: root.vm.bannerSubject
            Accessible.onPressAction: root.vm.tapBanner()

            Behavior on opacity {
                NumberAnimation { duration: 220 }
            }

            // The soft shadow under the banner.
            Rectangle {
                z: -1
                x: 0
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
                    name: OstrelIconName.Mail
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
                        visible: root.vm.bannerSubject.length > 0
                        width: parent.width
                        size: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: root.tokens.ink50
                        text: root.vm.bannerSubject
                    }
                }

                OstrelIcon {
                    name: OstrelIconName.ChevRight
                    size: 14
                    color: root.tokens.ink50
                }
            }

            DragHandler {
                id: drag

                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: {
                    if (!active)
                        root.vm.swipeBanner(drag.centroid.velocity.y)
                }
            }

            TapHandler {
                onTapped: root.vm.tapBanner()
            }
        }
    }
}
