import QtQuick
import Ostrel.Ui

// The contacts tab of the home as one list that builds its rows as they scroll into view. Its
// header is the home's top (`pageTop`: the title, the number card and the segments) with the
// search, the favourites strip and the empty text under it; its rows are the section letters
// and the contacts of vm.contactRows. Kept at the very top while it is there: the header grows
// when the contacts arrive and the rows start over on each keystroke, and neither may scroll
// the search away.
OstrelListView {
    id: root

    property var vm
    property Component pageTop
    // False while the home shows its load error: only the top then.
    property bool shown: true
    readonly property var contacts: vm.contacts
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property real inset: 16
    readonly property real inner: width - 2 * inset

    objectName: "call-tab-contacts"
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    spacing: 4
    model: shown ? vm.contactRows : null

    header: Column {
        width: root.width
        spacing: 4

        Item { width: 1; height: 8 }

        Loader {
            x: root.inset
            width: root.inner
            sourceComponent: root.pageTop
        }

        Item { width: 1; height: 4 }

        OstrelInput {
            objectName: "call-contacts-search"
            visible: root.shown
            x: root.inset
            width: root.inner
            placeholder: root.contacts.placeholder
            autocorrect: false
            enterKeyType: Qt.EnterKeySearch
            text: root.contacts.query
            onEdited: text => root.vm.setContactsQuery(text)
        }

        Item {
            visible: root.shown && root.contacts.favourites.length > 0
            x: root.inset
            width: root.inner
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
            id: favourites

            objectName: "call-favourites"
            visible: root.shown && root.contacts.favourites.length > 0
            x: root.inset
            width: root.inner
            height: visible ? 82 : 0
            orientation: ListView.Horizontal
            spacing: 14
            clip: true
            model: root.contacts.favourites

            delegate: Item {
                id: fav

                required property var modelData
                required property int index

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

                OstrelPressable {
                    anchors.fill: parent
                    // The strip clips at its top and bottom edge.
                    ringOutset: 0
                    onActivated: root.vm.openContact(fav.modelData.id)
                    // The pressable brings it into view in the strip, which scrolls sideways; the
                    // strip itself is brought into view in the list here.
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            return
                        favourites.positionViewAtIndex(fav.index, ListView.Contain)
                        const top = favourites.mapToItem(root.contentItem, 0, 0).y - 8
                        const bottom = top + favourites.height + 16
                        if (top < root.contentY)
                            root.contentY = Math.max(root.originY, top)
                        else if (bottom > root.contentY + root.height)
                            root.contentY = bottom - root.height
                    }
                }
            }
        }

        CallEmptyState {
            visible: root.shown && root.contacts.loaded && (root.contacts.empty || root.contacts.noMatches)
            x: root.inset
            width: root.inner
            text: root.contacts.emptyText
        }
    }

    // Room for the keypad button under the last row.
    footer: Item {
        width: root.width
        height: 96
    }

    delegate: Item {
        id: entry

        required property string letter
        required property string contactId
        required property string title
        required property string subtitle
        required property string initials
        required property bool last
        readonly property bool isSection: letter.length > 0

        objectName: isSection ? "call-section-" + letter : "call-contact-" + contactId
        width: root.width
        height: isSection ? sectionLetter.implicitHeight + 16 : 54

        OstrelLabel {
            id: sectionLetter

            visible: entry.isSection
            x: root.inset
            y: 14
            mono: true
            size: 10
            letter: 0.14
            color: root.tokens.accent
            text: entry.letter
        }

        Item {
            visible: !entry.isSection
            x: root.inset
            width: root.inner
            height: parent.height

            CallAvatar {
                anchors.verticalCenter: parent.verticalCenter
                size: 34
                initials: entry.initials || "#"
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
                    text: entry.title
                }

                OstrelLabel {
                    visible: text.length > 0
                    width: parent.width
                    elide: Text.ElideRight
                    size: 12
                    color: root.tokens.ink50
                    text: entry.subtitle
                }
            }

            Rectangle {
                visible: !entry.last
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.tokens.hairline
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: root.vm.openContact(entry.contactId)
            }
        }
    }
}
