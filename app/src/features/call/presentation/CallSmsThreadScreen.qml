import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/sms/:threadId": one conversation and its composer. Its rules live in CallSmsThreadModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.smsThreadModel(page && page.arguments ? page.arguments.threadId || "" : "",
                                                page && page.arguments ? page.arguments.to : undefined, root)
    readonly property bool conversation: vm.state === "ready" || vm.state === "new"

    objectName: "callSmsThreadScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onJumpToNewest() { bubbles.jump() }
    }

    CallLiveRefresh {
        anchors.fill: parent
        keys: root.vm.liveKeys

        Item {
            id: header

            visible: root.conversation
            width: parent.width
            height: 60

            Item {
                id: backButton

                x: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.ChevLeft
                    size: 20
                    color: root.tokens.ink
                }

                OstrelPressable {
                    anchors.fill: parent
                    iconOnly: true
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.back
                    Accessible.onPressAction: root.vm.back()
                    onActivated: root.vm.back()
                }
            }

            CallAvatar {
                id: avatar

                x: 48
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                initials: root.vm.header.initials
            }

            Column {
                x: 92
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 92 - 56

                OstrelLabel {
                    objectName: "call-sms-title"
                    width: parent.width
                    elide: Text.ElideRight
                    size: 15
                    weight: 600
                    text: root.vm.header.title
                }

                OstrelLabel {
                    objectName: "call-sms-subtitle"
                    visible: text.length > 0
                    width: parent.width
                    elide: Text.ElideRight
                    size: 11.5
                    color: root.tokens.ink50
                    text: root.vm.header.subtitle
                }
            }

            Rectangle {
                objectName: "call-sms-call"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                color: "transparent"
                border.width: 1
                border.color: root.tokens.hairline
                opacity: 0.45
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.texts.call

                OstrelIcon {
                    anchors.centerIn: parent
                    name: OstrelIconName.Phone
                    size: 16
                    color: root.tokens.ink30
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }
        }

        ListView {
            id: bubbles

            // The conversation opens at its newest message; later jumps back to it ease there.
            property bool opened: false
            readonly property bool easingToNewest: toNewest.running
            function jump() {
                if (count === 0)
                    return
                // The new rows laid out first, so that the end is where they end.
                forceLayout()
                const from = contentY
                positionViewAtEnd()
                if (!opened || !visible) {
                    opened = true
                    return
                }
                const to = contentY
                if (Math.abs(to - from) < 1)
                    return
                contentY = from
                toNewest.from = from
                toNewest.to = to
                toNewest.restart()
            }

            NumberAnimation {
                id: toNewest

                target: bubbles
                property: "contentY"
                duration: 250
                easing.type: Easing.OutCubic
            }

            objectName: "call-sms-bubbles"
            visible: root.vm.state === "ready"
            anchors.top: header.bottom
            anchors.topMargin: 8
            x: 16
            width: parent.width - 32
            // Short conversations sit at the top of the space; long ones open at the newest.
            height: Math.max(0, composer.y - header.height - 16)
            spacing: 8
            clip: true
            model: root.vm.bubbles
            onCountChanged: Qt.callLater(jump)

            delegate: Item {
                id: bubble

                required property var row

                width: bubbles.width
                height: row.kind === "day" ? day.implicitHeight + 8 : box.height

                OstrelLabel {
                    id: day

                    visible: bubble.row.kind === "day"
                    y: 4
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    mono: true
                    size: 9.5
                    letter: 0.18
                    color: root.tokens.ink50
                    text: bubble.row.kind === "day" ? bubble.row.text : ""
                }

                Rectangle {
                    id: box

                    objectName: "call-bubble-" + bubble.row.id
                    visible: bubble.row.kind === "bubble"
                    x: bubble.row.outbound ? parent.width - width : 0
                    width: Math.min(body.implicitWidth + 24, bubbles.width * 0.72)
                    height: body.implicitHeight + 16
                    color: bubble.row.outbound ? "#FF4200" : root.tokens.surface
                    border.width: bubble.row.outbound ? 0 : 1
                    border.color: root.tokens.hairline

                    OstrelLabel {
                        id: body

                        x: 12
                        y: 8
                        width: Math.min(implicitWidth, bubbles.width * 0.72 - 24)
                        wrapMode: Text.Wrap
                        size: 14
                        color: bubble.row.outbound ? "#FFFFFF" : root.tokens.ink
                        text: bubble.row.kind === "bubble" ? bubble.row.text : ""
                    }
                }
            }
        }

        Column {
            visible: root.vm.state === "error"
            x: 16
            y: 24
            width: parent.width - 32

            CallLoadError {
                view: root.vm.loadError
                retryLabel: root.vm.texts.retry
                onRetry: root.vm.retry()
            }
        }

        Column {
            visible: root.vm.state === "notFound"
            width: parent.width

            OstrelNavBar {
                width: parent.width
                showBack: true
                onBack: root.vm.back()
            }

            CallEmptyState {
                objectName: "call-sms-not-found"
                text: root.vm.texts.notFound
            }
        }

        OstrelToastAvoid {
            id: composer

            visible: root.conversation
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight

            CallSmsComposer {
                vm: root.vm
                onFocused: bubbles.jump()
            }
        }
    }
}
