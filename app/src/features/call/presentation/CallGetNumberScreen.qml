import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// "/call/get-number": country, type and area, the numbers on offer and the claim. Its rules
// live in CallGetNumberModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    readonly property var args: page && page.arguments ? page.arguments : ({})
    property var vm: CallScreens.getNumberModel(args.country, args.numberType, args.area, root)

    objectName: "callGetNumberScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    OstrelNavBar {
        id: nav

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    Flickable {
        anchors.top: nav.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true

        Column {
            id: column

            x: 16
            width: parent.width - 32
            spacing: 12

            OstrelLabel {
                width: parent.width
                wrapMode: Text.Wrap
                size: 26
                weight: 700
                text: root.vm.texts.title
            }

            OstrelLabel {
                objectName: "call-get-number-intro"
                width: parent.width
                wrapMode: Text.Wrap
                size: 13.5
                color: root.tokens.ink72
                text: root.vm.intro
            }

            CallLabel { text: root.vm.texts.country }

            CallEmptyState {
                visible: root.vm.countriesState === "empty"
                text: root.vm.texts.noCountries
            }

            Flickable {
                visible: root.vm.countriesState === "ready"
                width: parent.width
                height: 40
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true

                Row {
                    id: chips

                    spacing: 8

                    Repeater {
                        model: root.vm.countries

                        delegate: Rectangle {
                            id: chip

                            required property var modelData

                            objectName: "call-country-" + modelData.code
                            width: chipRow.implicitWidth + 20
                            height: 40
                            color: root.tokens.surface
                            border.width: 1
                            border.color: modelData.selected ? root.tokens.accent : root.tokens.hairline
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.code
                            Accessible.selected: modelData.selected

                            Row {
                                id: chipRow

                                x: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8

                                EsimFlag {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18
                                    height: 18
                                    radius: 9
                                    countries: [chip.modelData.code]
                                }

                                OstrelLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    mono: true
                                    size: 13
                                    text: chip.modelData.code
                                }
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                onActivated: root.vm.chooseCountry(chip.modelData.code)
                            }
                        }
                    }
                }
            }

            Item {
                visible: root.vm.countryName !== ""
                width: parent.width
                height: countryLine.implicitHeight

                OstrelLabel {
                    id: countryLine

                    objectName: "call-country-name"
                    width: parent.width - callsSms.implicitWidth - 8
                    elide: Text.ElideRight
                    size: 13
                    text: root.vm.countryName
                }

                OstrelLabel {
                    id: callsSms

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 10
                    color: root.tokens.ok
                    text: root.vm.texts.callsSms
                }
            }

            CallLabel { text: root.vm.texts.type }

            Row {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm.types

                    delegate: Rectangle {
                        id: typeChip

                        required property var modelData

                        objectName: "call-type-" + modelData.key
                        width: (column.width - 16) / 3
                        height: 40
                        color: modelData.selected ? root.tokens.ink : root.tokens.surface
                        border.width: 1
                        border.color: modelData.selected ? root.tokens.ink : root.tokens.hairline
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.selected: modelData.selected

                        OstrelLabel {
                            anchors.centerIn: parent
                            mono: true
                            size: 11
                            color: typeChip.modelData.selected ? root.tokens.bg : root.tokens.ink
                            text: typeChip.modelData.label
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.chooseType(typeChip.modelData.key)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "call-area-field"
                width: parent.width
                height: 48
                color: root.tokens.surface3
                border.width: 1
                border.color: root.tokens.hairline
                Accessible.role: Accessible.Button
                Accessible.name: root.vm.areaText

                OstrelPressable {
                    anchors.fill: parent
                    onActivated: root.vm.search()
                }

                OstrelIcon {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Search
                    size: 16
                    color: root.tokens.ink50
                }

                OstrelLabel {
                    objectName: "call-area-text"
                    x: 40
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - 44
                    elide: Text.ElideRight
                    size: 14
                    color: root.vm.hasArea ? root.tokens.ink : root.tokens.ink50
                    text: root.vm.areaText
                }

                Item {
                    objectName: "call-area-clear"
                    visible: root.vm.hasArea
                    anchors.right: parent.right
                    width: 44
                    height: parent.height

                    OstrelIcon {
                        anchors.centerIn: parent
                        name: OstrelIconName.X
                        size: 16
                        color: root.tokens.ink50
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        iconOnly: true
                        Accessible.role: Accessible.Button
                        Accessible.name: root.vm.texts.clearArea
                        onActivated: root.vm.clearArea()
                    }
                }
            }

            CallLabel {
                objectName: "call-offers-caption"
                text: root.vm.offersCaption
            }

            CallEmptyState {
                objectName: "call-no-numbers"
                visible: root.vm.offers.length === 0
                text: root.vm.texts.noNumbers
            }

            Column {
                width: parent.width
                spacing: 8

                Repeater {
                    model: root.vm.offers

                    delegate: Rectangle {
                        id: offer

                        required property var modelData

                        objectName: "call-offer-" + modelData.number
                        width: column.width
                        height: offerLines.implicitHeight + 24
                        color: modelData.picked ? Qt.rgba(1, 0.259, 0, 0.06) : "transparent"
                        border.width: 1
                        border.color: modelData.picked ? root.tokens.accent : root.tokens.hairline
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.display
                        Accessible.checked: modelData.picked

                        Column {
                            id: offerLines

                            x: 14
                            y: 12
                            width: parent.width - 14 - price.implicitWidth - 52

                            OstrelLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                mono: true
                                size: 14
                                weight: 500
                                text: offer.modelData.display
                            }

                            OstrelLabel {
                                visible: offer.modelData.place !== ""
                                width: parent.width
                                elide: Text.ElideRight
                                size: 12
                                color: root.tokens.ink50
                                text: offer.modelData.place
                            }
                        }

                        OstrelLabel {
                            id: price

                            anchors.right: radio.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            mono: true
                            size: 12
                            color: root.tokens.ink72
                            text: offer.modelData.price
                        }

                        Rectangle {
                            id: radio

                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 9
                            color: "transparent"
                            border.width: 1.5
                            border.color: offer.modelData.picked ? root.tokens.accent : root.tokens.ink30

                            Rectangle {
                                objectName: "call-offer-mark-" + offer.modelData.number
                                visible: offer.modelData.picked
                                anchors.centerIn: parent
                                width: 10
                                height: 10
                                radius: 5
                                color: root.tokens.accent
                            }
                        }

                        OstrelPressable {
                            anchors.fill: parent
                            onActivated: root.vm.pick(offer.modelData.number)
                        }
                    }
                }
            }

            OstrelLabel {
                objectName: "call-number-renew"
                visible: root.vm.priced
                width: parent.width
                wrapMode: Text.Wrap
                size: 12
                color: root.tokens.ink50
                text: root.vm.texts.renew
            }
        }
    }

    OstrelToastAvoid {
        id: footer

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight

        Rectangle {
            implicitHeight: footerColumn.implicitHeight + 24
            color: root.tokens.bg

            Column {
                id: footerColumn

                x: 16
                y: 12
                width: parent.width - 32
                spacing: 8

                OstrelBtn {
                    objectName: "call-pick-number"
                    label: root.vm.buttonLabel
                    action: root.vm.buttonEnabled ? (() => root.vm.claim()) : null
                }

                CallNotYet {
                    visible: root.vm.notYet
                    label: root.vm.texts.notYet
                }

                OstrelLabel {
                    objectName: "call-number-monthly"
                    visible: root.vm.monthlyLine !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    size: 11.5
                    color: root.tokens.ink50
                    text: root.vm.monthlyLine
                }
            }
        }
    }
}
