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

    Flickable {
        id: list

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: {
            if (contentY < -64 && !root.refreshing) {
                root.refreshing = true
                root.vm.refresh()
            }
        }

        OstrelSpinner {
            visible: root.refreshing
            x: (parent.width - width) / 2
            y: 4
            width: 20
            height: 20
            color: root.tokens.accent
        }

        Column {
            id: content

            x: 16
            y: root.refreshing ? 32 : 4
            width: parent.width - 32
            spacing: 0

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

            // The sections, or the results while searching.
            Column {
                objectName: "help-sections"
                visible: !root.vm.searching
                width: parent.width

                HelpSpinner { visible: root.vm.sectionsView === "loading" }

                Column {
                    visible: root.vm.sectionsView === "error"
                    width: parent.width

                    HelpNote { text: root.vm.texts.loadError }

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
                    visible: root.vm.sectionsView === "data" && root.vm.sections.length === 0
                    text: root.vm.texts.empty
                }

                Repeater {
                    model: root.vm.sectionsView === "data" ? root.vm.sections : []

                    delegate: Column {
                        required property var modelData

                        width: parent.width

                        HelpHeader { label: modelData.label }

                        HelpArticleRows {
                            articles: modelData.rows
                            onOpened: (slug) => root.vm.openArticle(slug)
                        }

                        Item { width: 1; height: 18 }
                    }
                }
            }

            Column {
                objectName: "help-results"
                visible: root.vm.searching
                width: parent.width

                HelpSpinner { visible: root.vm.resultsView === "loading" }

                HelpNote {
                    visible: root.vm.resultsView === "error"
                    text: root.vm.texts.loadError
                }

                HelpNote {
                    objectName: "help-no-results"
                    visible: root.vm.resultsView === "empty"
                    text: root.vm.texts.noResults
                }

                Column {
                    visible: root.vm.resultsView === "data"
                    width: parent.width

                    HelpArticleRows {
                        articles: root.vm.results
                        onOpened: (slug) => root.vm.openArticle(slug)
                    }

                    Item { width: 1; height: 18 }
                }
            }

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
