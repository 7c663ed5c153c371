import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Help

// "/settings/help": the guides, their search, the contact card, the legal rows and the version
// line. Its rules live in HelpScreenModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: HelpScreens.helpModel(root)
    property bool refreshing: false

    objectName: "helpScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
        function onLicencesRequested() { licences.active = true }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    // The guides are built as they scroll; each card is drawn row by row.
    OstrelListView {
        id: list

        // Named for what it shows: the sections, or the results while searching.
        objectName: root.vm.searching ? "help-results" : "help-sections"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.vm.rows
        onDragEnded: {
            if (contentY < originY - 64 && !root.refreshing) {
                root.refreshing = true
                root.vm.refresh()
            }
        }

        header: Column {
            x: 16
            width: list.width - 32
            spacing: 0

            Item {
                width: parent.width
                height: root.refreshing ? 32 : 4

                OstrelSpinner {
                    visible: root.refreshing
                    x: (parent.width - width) / 2
                    y: 4
                    width: 20
                    height: 20
                    color: root.tokens.accent
                }
            }

            OstrelLabel {
                objectName: "help-title"
                size: 28
                weight: 700
                text: root.vm.texts.title
            }

            Item { width: 1; height: 14 }

            OstrelInput {
                objectName: "help-search"
                width: parent.width
                placeholder: root.vm.texts.searchPlaceholder
                autocorrect: false
                enterKeyType: Qt.EnterKeySearch
                onEdited: (text) => { root.vm.search = text }
                trailing: Component {
                    OstrelIcon {
                        name: OstrelIconName.Search
                        size: 16
                        color: OstrelTheme.tokens.ink50
                    }
                }

                Binding on text { value: root.vm.search }
            }

            Item { width: 1; height: 18 }

            // The state of the sections above their rows.
            Column {
                visible: !root.vm.searching
                width: parent.width

                HelpSpinner { visible: root.vm.sectionsView === "loading" }

                Column {
                    visible: root.vm.sectionsView === "error"
                    width: parent.width

                    HelpNote { text: root.vm.sectionsError }

                    OstrelBtn {
                        objectName: "help-retry"
                        label: root.vm.texts.retry
                        variant: OstrelBtnVariant.Secondary
                        size: OstrelBtnSize.Lg
                        action: function() { root.vm.retrySections() }
                    }

                    Item { width: 1; height: 18 }
                }

                HelpNote {
                    objectName: "help-empty"
                    visible: root.vm.sectionsEmpty
                    text: root.vm.texts.empty
                }
            }

            // The state of the results above their rows.
            Column {
                visible: root.vm.searching
                width: parent.width

                HelpSpinner { visible: root.vm.resultsView === "loading" }

                HelpNote {
                    visible: root.vm.resultsView === "error"
                    text: root.vm.resultsError
                }

                HelpNote {
                    objectName: "help-no-results"
                    visible: root.vm.resultsView === "empty"
                    text: root.vm.texts.noResults
                }
            }
        }

        delegate: Loader {
            id: entry

            required property bool header
            required property string label
            required property string slug
            required property string title
            required property string subtitle
            required property bool first
            required property bool last

            width: list.width
            sourceComponent: header ? caption : article

            Component {
                id: caption

                Item {
                    height: sectionLabel.height

                    HelpHeader {
                        id: sectionLabel

                        x: 16
                        width: parent.width - 32
                        label: entry.label
                    }
                }
            }

            // A card's row; 18 below the card's last.
            Component {
                id: article

                Item {
                    height: cardRow.height + (entry.last ? 18 : 0)

                    OstrelCardListRow {
                        id: cardRow

                        width: list.width
                        firstRow: entry.first
                        lastRow: entry.last
                        rowHeight: articleRow.implicitHeight

                        HelpRow {
                            id: articleRow

                            objectName: "help-article-" + entry.slug
                            title: entry.title
                            subtitle: entry.subtitle
                            // The card row draws the hairline between rows.
                            last: true
                            onTapped: root.vm.openArticle(entry.slug)
                        }
                    }
                }
            }
        }

        footer: Column {
            x: 16
            width: list.width - 32
            spacing: 0

            HelpSupportCard {
                badge: root.vm.supportBadge
                title: root.vm.texts.stillStuck
                subtitle: root.vm.texts.openTicket
                onTapped: root.vm.openSupport()
            }

            Item { width: 1; height: 18 }

            HelpHeader { label: root.vm.texts.legal }

            HelpCard {
                objectName: "help-legal"

                Repeater {
                    model: root.vm.legalRows

                    delegate: HelpRow {
                        required property var modelData
                        required property int index

                        objectName: "help-legal-" + index
                        title: modelData.title
                        subtitle: modelData.subtitle
                        last: index === 5
                        onTapped: root.vm.openLegal(index)
                    }
                }
            }

            Item { width: 1; height: 18 }

            OstrelLabel {
                objectName: "help-version"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                mono: true
                size: 9
                color: root.tokens.ink50
                text: root.vm.versionLine
            }

            Item { width: 1; height: 36 }
        }
    }

    Loader {
        id: licences

        anchors.fill: parent
        active: false
        z: 10
        sourceComponent: Component {
            HelpLicensesPage {
                onClosed: licences.active = false
            }
        }
    }
}
