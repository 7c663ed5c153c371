import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Settings

// "/settings/auto-connect": the auto-connect rule. Its rules live in AutoConnectScreenModel;
// the small controls of the page are below.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: SettingsScreens.autoConnectModel(root)

    objectName: "autoConnectScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onLocationQuestionAsked() {
            OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.continueLabel, root.vm.texts.locationBody,
                                  { title: root.vm.texts.locationTitle },
                                  function(confirmed) { root.vm.answerLocationQuestion(confirmed) })
        }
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

            AcCard {
                AcToggleRow {
                    objectName: "autoConnect.master"
                    title: root.vm.texts.title
                    body: root.vm.texts.masterBody
                    value: root.vm.enabled
                    onToggled: (next) => root.vm.setEnabled(next)
                }
            }

            AcNote {
                visible: root.vm.showPaused
                warning: true
                text: root.vm.texts.paused
            }

            AcNote {
                visible: root.vm.showNotReady
                warning: true
                text: root.vm.texts.notReady
            }

            AcLabel { caption: root.vm.texts.sectionWifi }

            AcCard {
                Repeater {
                    model: [
                        { wifi: 0, title: root.vm.texts.wifiAll, body: root.vm.texts.wifiAllBody },
                        { wifi: 1, title: root.vm.texts.wifiUntrusted, body: root.vm.texts.wifiUntrustedBody },
                        { wifi: 2, title: root.vm.texts.wifiNever, body: root.vm.texts.wifiNeverBody }
                    ]

                    AcRadioRow {
                        required property var modelData
                        required property int index

                        objectName: "autoConnect.wifi." + modelData.wifi
                        title: modelData.title
                        body: modelData.body
                        selected: root.vm.wifi === modelData.wifi
                        usable: root.vm.enabled
                        last: index === 2
                        onChosen: root.vm.setWifi(modelData.wifi)
                    }
                }
            }

            AcLabel { caption: root.vm.texts.sectionCellular }

            AcCard {
                AcToggleRow {
                    title: root.vm.texts.cellular
                    body: root.vm.texts.cellularBody
                    value: root.vm.cellular
                    usable: root.vm.enabled
                    onToggled: (next) => root.vm.setCellular(next)
                }
            }

            AcLabel { caption: root.vm.trustedLabel }

            AcCard {
                Repeater {
                    model: root.vm.trusted

                    Item {
                        id: nameRow

                        required property string modelData

                        width: parent ? parent.width : 0
                        height: 48

                        OstrelIcon {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.Signal
                            size: 16
                            color: root.tokens.ink50
                        }

                        OstrelLabel {
                            x: 40
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 90
                            size: 14.5
                            elide: Text.ElideRight
                            text: nameRow.modelData
                        }

                        Item {
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            opacity: root.vm.enabled ? 1 : 0.45

                            OstrelIcon {
                                anchors.centerIn: parent
                                name: OstrelIconName.X
                                size: 14
                                color: root.tokens.ink50
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                pressable: root.vm.enabled
                                iconOnly: true
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.deleteTrusted
                                onActivated: root.vm.removeTrusted(nameRow.modelData)
                            }
                        }

                        Rectangle {
                            anchors.bottom: parent.bottom
                            x: 14
                            width: parent.width - 14
                            height: 1
                            color: root.tokens.hairline
                        }
                    }
                }

                Item {
                    objectName: "autoConnect.trustCurrent"
                    width: parent ? parent.width : 0
                    height: 48
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.trustCurrent

                    OstrelLabel {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        size: 14
                        weight: 600
                        color: root.vm.trustUsable ? root.tokens.accent : root.tokens.ink30
                        text: root.vm.texts.trustCurrent
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        pressable: root.vm.trustUsable
                        onActivated: root.vm.trustCurrent(root)
                    }
                }
            }

            AcNote { text: root.vm.texts.openNotTrusted }

            OstrelInput {
                id: nameField

                objectName: "autoConnect.nameField"
                x: 20
                width: parent.width - 40
                placeholder: root.vm.texts.namePlaceholder
                enterKeyType: Qt.EnterKeyDone
                enabled: root.vm.enabled
                opacity: root.vm.enabled ? 1 : 0.45
                onSubmitted: (typed) => { if (root.vm.addName(typed)) nameField.text = "" }
                trailing: Component {
                    OstrelBtn {
                        objectName: "autoConnect.add"
                        label: root.vm.texts.add
                        variant: OstrelBtnVariant.Ghost
                        size: OstrelBtnSize.Sm
                        fullWidth: false
                        disabled: !root.vm.enabled
                        action: function() { if (root.vm.addName(nameField.field ? nameField.field.text : nameField.text)) nameField.text = "" }
                    }
                }
            }

            AcNote { text: root.vm.texts.trustedHint }

            AcLabel { caption: root.vm.texts.sectionStartup }

            AcCard {
                AcToggleRow {
                    title: root.vm.texts.boot
                    body: root.vm.texts.bootBody
                    value: root.vm.onBoot
                    usable: root.vm.enabled
                    onToggled: (next) => root.vm.setOnBoot(next)
                }
            }
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    component AcLabel: Text {
        property string caption

        x: 20
        width: parent ? parent.width - 40 : 0
        topPadding: 18
        bottomPadding: 8
        text: caption.toUpperCase()
        textFormat: Text.PlainText
        color: root.tokens.ink50
        font: OstrelText.mono(9, 0.18)
    }

    component AcNote: OstrelLabel {
        property bool warning: false

        x: 20
        width: parent ? parent.width - 40 : 0
        topPadding: 8
        size: 12.5
        wrapMode: Text.Wrap
        color: warning ? root.tokens.accent : root.tokens.ink50
    }

    component AcCard: Rectangle {
        default property alias rows: rowsColumn.data

        x: 20
        width: parent ? parent.width - 40 : 0
        height: rowsColumn.implicitHeight + 2
        color: root.tokens.surface
        border.width: 1
        border.color: root.tokens.hairline

        Column {
            id: rowsColumn

            x: 1
            y: 1
            width: parent.width - 2
        }
    }

    component AcTexts: Column {
        property string title
        property string body
        property bool usable: true

        spacing: 2

        OstrelLabel {
            width: parent.width
            size: 15
            weight: 500
            color: parent.usable ? root.tokens.ink : root.tokens.ink30
            text: parent.title
        }

        OstrelLabel {
            width: parent.width
            size: 12.5
            wrapMode: Text.Wrap
            color: parent.usable ? root.tokens.ink50 : root.tokens.ink30
            text: parent.body
        }
    }

    component AcToggleRow: Item {
        id: toggleRow

        property string title
        property string body
        property bool value: false
        property bool usable: true

        signal toggled(bool next)

        width: parent ? parent.width : 0
        height: Math.max(60, toggleTexts.implicitHeight + 24)

        AcTexts {
            id: toggleTexts

            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 90
            title: toggleRow.title
            body: toggleRow.body
            usable: toggleRow.usable
        }

        OstrelToggle {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            value: toggleRow.value
            semanticLabel: toggleRow.title
            action: toggleRow.usable ? (next) => toggleRow.toggled(next) : null
        }
    }

    component AcRadioRow: Item {
        id: radioRow

        property string title
        property string body
        property bool selected: false
        property bool usable: true
        property bool last: false

        signal chosen()

        width: parent ? parent.width : 0
        height: Math.max(60, radioTexts.implicitHeight + 24)
        Accessible.role: Accessible.RadioButton
        Accessible.name: radioRow.title
        Accessible.checked: radioRow.selected

        AcTexts {
            id: radioTexts

            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 70
            title: radioRow.title
            body: radioRow.body
            usable: radioRow.usable
        }

        // ProtoRadio: a ring with a dot when selected.
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.width: 1.5
            border.color: !radioRow.usable ? root.tokens.ink30 : (radioRow.selected ? root.tokens.accent : root.tokens.ink50)

            Rectangle {
                visible: radioRow.selected
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: radioRow.usable ? root.tokens.accent : root.tokens.ink30
            }
        }

        OstrelPressable {
            anchors.fill: parent
            ringOutset: 0
            pressable: radioRow.usable
            onActivated: radioRow.chosen()
        }

        Rectangle {
            visible: !radioRow.last
            anchors.bottom: parent.bottom
            x: 14
            width: parent.width - 14
            height: 1
            color: root.tokens.hairline
        }
    }
}
