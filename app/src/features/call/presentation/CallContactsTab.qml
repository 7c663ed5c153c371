import QtQuick
import Ostrel.Ui

// The contacts tab of the home: the search, the favourites strip and the sections.
Column {
    id: root

    property var vm
    readonly property var contacts: vm.contacts
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "call-tab-contacts"
    width: parent ? parent.width : 0
    spacing: 4

    OstrelInput {
        objectName: "call-contacts-search"
        width: parent.width
        placeholder: root.contacts.placeholder
        autocorrect: false
        enterKeyType: Qt.EnterKeySearch
        text: root.contacts.query
        onEdited: text => root.vm.setContactsQuery(text)
    }

    Item {
        visible: root.contacts.favourites.length > 0
        width: parent.width
        height: visible ? favLabel.implicitHeight + 24 : 0

        OstrelLabel {
            id: favLabel

            y: 16
            mono: true
            size: 9
            letter: 0.18
            color: root.tokens.ink50
            text: root.contacts.favouritesLabel
        }
    }

    ListView {
        objectName: "call-favourites"
        visible: root.contacts.favourites.length > 0
        width: parent.width
        height: visible ? 82 : 0
        orientation: ListView.Horizontal
        spacing: 14
        clip: true
        model: root.contacts.favourites

        delegate: Item {
            id: fav

            required property var modelData

            objectName: "call-fav-" + modelData.id
            width: 56
            height: 82

            CallAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 48
                initials: fav.modelData.initials
            }

            OstrelLabel {
                y: 54
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                size: 11.5
                text: fav.modelData.caption
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.vm.openContact(fav.modelData.id)
            }
        }
    }

    CallEmptyState {
        visible: root.contacts.loaded && (root.contacts.empty || root.contacts.noMatches)
        text: root.contacts.emptyText
    }

    Repeater {
        model: root.contacts.entries

        delegate: Loader {
            id: entry

            required property var modelData

            width: root.width
            sourceComponent: modelData.section.length > 0 ? sectionLabel : contactRow
            onLoaded: item.entry = modelData
        }
    }

    Component {
        id: sectionLabel

        Item {
            property var entry: ({})

            width: root.width
            height: letter.implicitHeight + 16

            OstrelLabel {
                id: letter

                y: 14
                mono: true
                size: 10
                letter: 0.14
                color: root.tokens.accent
                text: parent.entry.section || ""
            }
        }
    }

    Component {
        id: contactRow

        Item {
            id: row

            property var entry: ({})

            objectName: "call-contact-" + (entry.id || "")
            width: root.width
            height: 54

            CallAvatar {
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                initials: row.entry.initials || "#"
            }

            Column {
                x: 46
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 46

                OstrelLabel {
                    width: parent.width
                    elide: Text.ElideRight
                    size: 14.5
                    weight: 500
                    text: row.entry.title || ""
                }

                OstrelLabel {
                    visible: text.length > 0
                    width: parent.width
                    elide: Text.ElideRight
                    size: 12
                    color: root.tokens.ink50
                    text: row.entry.subtitle || ""
                }
            }

            Rectangle {
                visible: !row.entry.last
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            MouseArea {
                anchors.fill: parent
                onClicked: root.vm.openContact(row.entry.id)
            }
        }
    }
}
