import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/kill-switch": what the kill switch would do, and that this device lacks it. The
// switch is off and takes no taps.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.killSwitchModel(root)

    objectName: "killSwitchScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Flickable {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            width: parent.width
            spacing: 0

            AcPageHeader {
                title: root.vm.texts.title
                intro: root.vm.texts.intro
                onBack: root.vm.back()
            }

            Rectangle {
                x: 20
                width: parent.width - 40
                height: 64
                color: root.tokens.surface
                border.width: 1
                border.color: root.tokens.hairline

                Column {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 90
                    spacing: 2

                    OstrelLabel {
                        width: parent.width
                        size: 15
                        weight: 500
                        color: root.tokens.ink30
                        text: root.vm.texts.title
                    }

                    OstrelLabel {
                        width: parent.width
                        size: 12.5
                        color: root.tokens.ink30
                        text: root.vm.texts.notAvailable
                    }
                }

                OstrelToggle {
                    objectName: "killSwitch.toggle"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    value: false
                    semanticLabel: root.vm.texts.title
                }
            }

            Item { width: 1; height: 18 }

            // The steps: tunnel up, drops, reconnected; drawn as a feature that is off.
            Row {
                id: steps

                x: 20
                width: parent.width - 40
                spacing: 4

                Repeater {
                    model: [
                        { label: root.vm.texts.stepUp, body: root.vm.texts.stepUpBody, arrow: true },
                        { label: root.vm.texts.stepDrop, body: root.vm.texts.stepDropBody, arrow: true },
                        { label: root.vm.texts.stepBack, body: root.vm.texts.stepBackBody, arrow: false }
                    ]

                    Row {
                        id: step

                        required property var modelData

                        spacing: 4

                        Rectangle {
                            width: (steps.width - 2 * 22 - 4) / 3
                            height: stepText.implicitHeight + 22
                            color: root.tokens.surface

                            Rectangle {
                                width: parent.width
                                height: 2
                                color: root.tokens.hairline
                            }

                            Column {
                                id: stepText

                                x: 10
                                y: 12
                                width: parent.width - 20
                                spacing: 4

                                OstrelLabel {
                                    width: parent.width
                                    mono: true
                                    size: 9
                                    letter: 0.14
                                    color: root.tokens.ink30
                                    text: step.modelData.label
                                }

                                OstrelLabel {
                                    width: parent.width
                                    size: 11.5
                                    wrapMode: Text.Wrap
                                    color: root.tokens.ink30
                                    text: step.modelData.body
                                }
                            }
                        }

                        OstrelIcon {
                            visible: step.modelData.arrow
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 14
                            color: root.tokens.ink30
                        }
                    }
                }
            }

            Item { width: 1; height: 16 }

            OstrelLabel {
                x: 20
                width: parent.width - 40
                size: 12.5
                wrapMode: Text.Wrap
                color: root.tokens.ink50
                text: root.vm.texts.notAvailable
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
