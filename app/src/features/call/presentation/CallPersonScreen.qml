import QtQuick
import Ostrel.Ui
import Ostrel.Call

// The person view of a recent call or a contact; `vm` is a CallPersonModel.
OstrelScaffold {
    id: root

    property var vm: null
    readonly property var person: vm ? vm.person : ({})

    // The body waits for the model the page hands in.
    Loader {
        anchors.fill: parent
        active: !!root.vm
        sourceComponent: body
    }

    Component {
        id: body

        Item {
            OstrelNavBar {
                id: nav

                width: parent.width
                showBack: true
                onBack: root.vm.back()
                trailing: root.vm.state === "ready" && root.person.favouriteShown ? favourite : null
            }

            Component {
                id: favourite

                OstrelLabel {
                    objectName: "call-detail-fav"
                    mono: true
                    size: 10.5
                    color: !root.person.favouriteEnabled ? root.tokens.ink30
                           : root.person.favouriteOn ? root.tokens.accent : root.tokens.ink50
                    text: root.person.favouriteText
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: root.vm.toggleFavourite()

                    OstrelPressable {
                        anchors.fill: parent
                        anchors.margins: -8
                        ringOutset: 0
                        pressable: root.person.favouriteEnabled
                        onActivated: root.vm.toggleFavourite()
                    }
                }
            }

            CallEmptyState {
                objectName: "call-detail-not-found"
                visible: root.vm.state === "notFound"
                anchors.top: nav.bottom
                text: root.vm.texts.notFound
            }

            // The page scrolls as one list: the person is its header, the calls with them its
            // rows, drawn as one card.
            OstrelListView {
                id: list

                objectName: "call-detail-list"
                visible: root.vm.state === "ready"
                anchors.top: nav.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                model: root.vm.history

                header: Item {
                    width: list.width
                    height: column.implicitHeight + 8

                    Column {
                        id: column

                        x: 16
                        y: 8
                        width: parent.width - 32
                        spacing: 12

                        CallAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 76
                            initials: root.person.initials || "#"
                            blocked: !!root.person.blocked
                        }

                        OstrelLabel {
                            objectName: "call-detail-name"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            size: 24
                            weight: 700
                            text: root.person.title || ""
                        }

                        OstrelLabel {
                            visible: text.length > 0
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            size: 13
                            color: root.tokens.ink50
                            text: root.person.subtitle || ""
                        }

                        Row {
                            width: parent.width
                            spacing: 8

                            Repeater {
                                model: [
                                    { key: "call-detail-call", icon: OstrelIconName.Phone, label: root.vm.texts.call, on: false, go: () => {} },
                                    { key: "call-detail-text", icon: OstrelIconName.Message, label: root.vm.texts.text,
                                      on: !!root.person.textEnabled, go: () => root.vm.text() }
                                ]

                                delegate: Rectangle {
                                    id: tile

                                    required property var modelData

                                    objectName: modelData.key
                                    width: (column.width - 8) / 2
                                    height: 58
                                    color: root.tokens.surface
                                    border.width: 1
                                    border.color: root.tokens.hairline
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData.label
                                    Accessible.onPressAction: if (tile.modelData.on) tile.modelData.go()

                                    Column {
                                        anchors.centerIn: parent
                                        spacing: 4

                                        OstrelIcon {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            name: tile.modelData.icon
                                            size: 16
                                            color: tile.modelData.on ? root.tokens.ink : root.tokens.ink30
                                        }

                                        OstrelLabel {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            mono: true
                                            size: 9.5
                                            color: tile.modelData.on ? root.tokens.ink : root.tokens.ink30
                                            text: tile.modelData.label
                                        }
                                    }

                                    OstrelPressable {
                                        anchors.fill: parent
                                        pressable: tile.modelData.on
                                        onActivated: tile.modelData.go()
                                    }
                                }
                            }
                        }

                        CallNotYet {
                            visible: !!root.person.notYet
                            label: root.vm.texts.notYet
                        }

                        Rectangle {
                            visible: (root.person.numbers || []).length > 0 || (root.person.email || "").length > 0
                            width: parent.width
                            height: fields.implicitHeight + 2
                            color: root.tokens.surface
                            border.width: 1
                            border.color: root.tokens.hairline

                            Column {
                                id: fields

                                x: 1
                                y: 1
                                width: parent.width - 2

                                Repeater {
                                    model: root.person.numbers || []

                                    delegate: Item {
                                        id: field

                                        required property var modelData
                                        required property int index

                                        objectName: "call-detail-number-" + modelData.key
                                        width: fields.width
                                        height: 54

                                        Rectangle {
                                            visible: field.index > 0
                                            width: parent.width
                                            height: 1
                                            color: root.tokens.hairline
                                        }

                                        Column {
                                            x: 14
                                            anchors.verticalCenter: parent.verticalCenter

                                            OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.vm.texts.number }
                                            OstrelLabel { mono: true; size: 13; text: field.modelData.value }
                                        }
                                    }
                                }

                                Item {
                                    visible: (root.person.email || "").length > 0
                                    width: fields.width
                                    height: visible ? 54 : 0

                                    Rectangle { width: parent.width; height: 1; color: root.tokens.hairline }

                                    Column {
                                        x: 14
                                        anchors.verticalCenter: parent.verticalCenter

                                        OstrelLabel { mono: true; size: 9; color: root.tokens.ink50; text: root.vm.texts.email }
                                        OstrelLabel { size: 14; text: root.person.email || "" }
                                    }
                                }
                            }
                        }

                        Rectangle {
                            objectName: "call-detail-add"
                            visible: !!root.person.addShown
                            width: parent.width
                            height: 46
                            color: "transparent"
                            border.width: 1
                            border.color: root.tokens.hairline
                            opacity: root.person.addEnabled ? 1 : 0.45
                            Accessible.role: Accessible.Button
                            Accessible.name: root.vm.texts.add

                            OstrelLabel {
                                anchors.centerIn: parent
                                size: 14
                                weight: 500
                                text: root.vm.texts.add
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                pressable: !!root.person.addEnabled
                                onActivated: root.vm.addToContacts()
                            }
                        }

                        OstrelLabel {
                            visible: root.vm.history.count > 0
                            mono: true
                            size: 9.5
                            letter: 0.18
                            color: root.tokens.ink50
                            text: root.vm.texts.recent
                        }

                        // The card's top edge; its rows follow.
                        Rectangle {
                            visible: root.vm.history.count > 0
                            width: parent.width
                            height: 1
                            color: root.tokens.hairline
                        }
                    }
                }

                // A row of the card: its borders beside the surface, as the card's own are.
                delegate: Item {
                    id: line

                    required property string key
                    required property string direction
                    required property string word
                    required property string duration
                    required property string when

                    objectName: "call-detail-recent-" + key
                    x: 16
                    width: ListView.view.width - 32
                    height: 42

                    Rectangle { x: 1; width: parent.width - 2; height: parent.height; color: root.tokens.surface }
                    Rectangle { width: 1; height: parent.height; color: root.tokens.hairline }
                    Rectangle { x: parent.width - 1; width: 1; height: parent.height; color: root.tokens.hairline }

                    Row {
                        x: 15
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        CallDirIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 13
                            height: 13
                            direction: line.direction
                            color: line.direction === "incoming" ? root.tokens.ok
                                   : line.direction === "outgoing" ? root.tokens.ink50 : root.tokens.danger
                        }

                        OstrelLabel { size: 13; text: line.word }
                        OstrelLabel { mono: true; size: 12; color: root.tokens.ink50; text: line.duration }
                    }

                    OstrelLabel {
                        anchors.right: parent.right
                        anchors.rightMargin: 15
                        anchors.verticalCenter: parent.verticalCenter
                        width: 62
                        horizontalAlignment: Text.AlignRight
                        mono: true
                        size: 11
                        color: root.tokens.ink50
                        text: line.when
                    }
                }

                // The card's bottom edge, then the page's bottom margin.
                footer: Item {
                    width: list.width
                    height: 24 + (root.vm.history.count > 0 ? 1 : 0)

                    Rectangle {
                        visible: root.vm.history.count > 0
                        x: 16
                        width: parent.width - 32
                        height: 1
                        color: root.tokens.hairline
                    }
                }
            }
        }
    }
}
