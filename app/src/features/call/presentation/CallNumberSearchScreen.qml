import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/get-number/search": the area codes of one country and type, filtered as the user
// types. Its rules live in CallNumberSearchModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    readonly property var args: page && page.arguments ? page.arguments : ({})
    property var vm: CallScreens.numberSearchModel(args.country || "", args.numberType || "local", root)

    objectName: "callNumberSearchScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Item {
        id: bar

        y: 12
        x: 16
        width: parent.width - 32
        height: input.implicitHeight

        OstrelInput {
            id: input

            objectName: "call-search-input"
            width: parent.width - cancel.width - 12
            placeholder: root.vm.texts.hint
            enterKeyType: Qt.EnterKeySearch
            autofocus: true
            autocorrect: false
            onEdited: text => root.vm.edit(text)
        }

        OstrelLabel {
            id: cancel

            objectName: "call-search-cancel"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            weight: 500
            color: root.tokens.accent
            text: root.vm.texts.cancel
            Accessible.role: Accessible.Button
            Accessible.name: text

            OstrelPressable {
                anchors.fill: parent
                anchors.margins: -8
                ringOutset: 0
                onActivated: root.vm.cancel()
            }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 16
            width: parent.width - 32
            spacing: 10

            CallLabel {
                objectName: "call-search-searching"
                visible: root.vm.searching !== ""
                text: root.vm.searching
            }

            CallLabel {
                visible: root.vm.recent.length > 0
                text: root.vm.texts.recent
                trailing: Component {
                    OstrelLabel {
                        objectName: "call-search-recent-clear"
                        mono: true
                        size: 9
                        letter: 0.18
                        color: root.tokens.accent
                        text: root.vm.texts.clear
                        Accessible.role: Accessible.Button
                        Accessible.name: text

                        OstrelPressable {
                            anchors.fill: parent
                            anchors.margins: -8
                            ringOutset: 0
                            onActivated: root.vm.clearRecent()
                        }
                    }
                }
            }

            Flow {
                visible: root.vm.recent.length > 0
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm.recent

                    delegate: Rectangle {
                        id: recentChip

                        required property string modelData

                        objectName: "call-recent-" + modelData
                        width: recentRow.implicitWidth + 20
                        height: 34
                        color: root.tokens.surface
                        border.width: 1
                        border.color: root.tokens.hairline
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData

                        Row {
                            id: recentRow

                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6

                            OstrelIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: OstrelIconName.Refresh
                                size: 13
                                color: root.tokens.ink50
                            }

                            OstrelLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                mono: true
                                size: 13
                                text: recentChip.modelData
                            }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.choose(recentChip.modelData)
                        }
                    }
                }
            }

            Column {
                objectName: "call-search-no-match"
                visible: root.vm.state === "noMatch"
                width: parent.width
                spacing: 10
                topPadding: 16

                OstrelLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    size: 16
                    weight: 600
                    text: root.vm.noMatch
                }

                OstrelLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    size: 13
                    color: root.tokens.ink50
                    text: root.vm.texts.tryNearby
                }

                OstrelBtn {
                    objectName: "call-search-notify"
                    variant: OstrelBtnVariant.Secondary
                    size: OstrelBtnSize.Md
                    label: root.vm.texts.notify
                    action: null
                }

                CallNotYet { label: root.vm.texts.notYet }
            }

            CallEmptyState {
                objectName: "call-search-no-areas"
                visible: root.vm.state === "noAreas"
                text: root.vm.texts.noAreas
            }

            CallLabel {
                objectName: "call-search-results"
                visible: root.vm.state === "areas"
                text: root.vm.resultsCaption
            }

            Column {
                visible: root.vm.state === "areas"
                width: parent.width

                Repeater {
                    model: root.vm.areas

                    delegate: Rectangle {
                        id: area

                        required property var modelData

                        objectName: "call-area-" + modelData.code
                        width: column.width
                        height: 52
                        color: "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.code

                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: root.tokens.hairline
                        }

                        OstrelLabel {
                            id: code

                            anchors.verticalCenter: parent.verticalCenter
                            width: 56
                            mono: true
                            size: 15
                            weight: 500
                            text: area.modelData.code
                        }

                        OstrelLabel {
                            anchors.left: code.right
                            anchors.right: count.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            size: 13.5
                            color: root.tokens.ink72
                            text: area.modelData.place
                        }

                        OstrelLabel {
                            id: count

                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            mono: true
                            size: 10
                            color: root.tokens.ink50
                            text: area.modelData.count
                        }

                        OstrelIcon {
                            id: chevron

                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.ChevRight
                            size: 16
                            color: root.tokens.ink30
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.choose(area.modelData.code)
                        }
                    }
                }
            }
        }
    }
}
