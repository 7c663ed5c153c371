import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Help
import Ostrel.Support

// "/settings/help/<slug>": one guide from its markdown and the feedback footer. Its rules live
// in HelpArticleModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "helpArticleScreen"

    onPageChanged: {
        if (!root.vm && root.page)
            root.vm = HelpScreens.articleModel(String(root.page.arguments.slug || ""), root)
    }

    Binding {
        target: root.vm
        property: "boldColor"
        value: root.tokens.ink
        when: root.vm !== null
    }

    Binding {
        target: root.vm
        property: "textWidth"
        value: list.width - 32
        when: root.vm !== null
    }

    Binding {
        target: root.vm
        property: "textFont"
        value: paragraphFont.font
        when: root.vm !== null
    }

    // The paragraphs' font, for the view model to cut a long one into lines that fit.
    HelpBlockText {
        id: paragraphFont

        visible: false
        width: 0
    }

    // A text's last line has no leading below it: a piece that continues gets it back, so
    // that the line after it keeps the paragraph's line pitch.
    FontMetrics {
        id: paragraphMetrics

        font: paragraphFont.font
    }

    Binding {
        target: root.vm
        property: "linkColor"
        value: root.tokens.accent
        when: root.vm !== null
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onToast(message) { OstrelToasts.show(root, message, { kind: OstrelToastKind.Success }) }
        function onContactRequested(subject) {
            SupportScreens.openNewTicketSheet(root, subject, function(created) {
                if (root.vm)
                    root.vm.contactFinished(created)
            })
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    // The blocks are built as they scroll: a long article never lays out more than a screen.
    OstrelListView {
        id: list

        objectName: "help-article-blocks"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.vm && root.vm.view === "data" ? root.vm.blockRows : null

        header: Column {
            x: 16
            width: list.width - 32

            Item { width: 1; height: 4 }

            HelpSpinner { visible: root.vm !== null && root.vm.view === "loading" }

            Column {
                objectName: "help-article-error"
                visible: root.vm !== null && root.vm.view === "error"
                width: parent.width

                HelpNote { text: root.vm ? root.vm.errorText : "" }

                OstrelBtn {
                    objectName: "help-article-retry"
                    label: root.vm ? root.vm.texts.retry : ""
                    variant: OstrelBtnVariant.Secondary
                    size: OstrelBtnSize.Lg
                    action: function() { root.vm.retry() }
                }

                Item { width: 1; height: 8 }

                OstrelBtn {
                    label: root.vm ? root.vm.texts.contactSupport : ""
                    variant: OstrelBtnVariant.Primary
                    size: OstrelBtnSize.Lg
                    action: function() { root.vm.contactSupport(false) }
                }
            }

            Column {
                objectName: "help-article-body"
                visible: root.vm !== null && root.vm.view === "data"
                width: parent.width

                OstrelLabel {
                    objectName: "help-article-kicker"
                    width: parent.width
                    mono: true
                    size: 9
                    color: root.tokens.accent
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.kicker : ""
                }

                Item { width: 1; height: 6 }

                OstrelLabel {
                    objectName: "help-article-title"
                    width: parent.width
                    size: 26
                    weight: 700
                    wrapMode: Text.Wrap
                    text: root.vm ? root.vm.title : ""
                }

                Item { width: 1; height: 14 }
            }
        }

        delegate: Column {
            id: block

            required property string kind
            required property string html
            required property string number
            required property string title
            required property bool hasSpans
            required property bool continues
            required property int index

            objectName: "help-block-" + index
            x: 16
            width: list.width - 32

            HelpBlockText {
                visible: block.kind === "heading"
                size: 15
                weight: 600
                leading: 1.2
                color: root.tokens.ink
                text: visible ? block.html : ""
                onLinkOpened: (link) => root.vm.openLink(link)
            }

            HelpBlockText {
                visible: block.kind === "paragraph"
                text: visible ? block.html : ""
                onLinkOpened: (link) => root.vm.openLink(link)
            }

            RowLayout {
                visible: block.kind === "bullet"
                width: parent.width
                spacing: 0

                OstrelLabel {
                    Layout.alignment: Qt.AlignTop
                    size: 14
                    color: root.tokens.ink72
                    text: "•  "
                }

                HelpBlockText {
                    Layout.fillWidth: true
                    text: parent.visible ? block.html : ""
                    onLinkOpened: (link) => root.vm.openLink(link)
                }
            }

            Item {
                visible: block.kind === "step"
                width: parent.width
                implicitHeight: visible ? stepRow.implicitHeight + 28 : 0
                height: implicitHeight

                RowLayout {
                    id: stepRow

                    y: 14
                    width: parent.width
                    spacing: 0

                    OstrelLabel {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 34
                        mono: true
                        size: 12
                        color: root.tokens.accent
                        text: block.number
                    }

                    Column {
                        Layout.fillWidth: true
                        spacing: 0

                        OstrelLabel {
                            visible: block.title.length > 0
                            width: parent.width
                            size: 15
                            weight: 600
                            wrapMode: Text.Wrap
                            text: block.title
                        }

                        Item {
                            visible: block.title.length > 0 && block.hasSpans
                            width: 1
                            height: 4
                        }

                        HelpBlockText {
                            visible: block.hasSpans
                            size: 13
                            leading: 1.5
                            text: visible ? block.html : ""
                            onLinkOpened: (link) => root.vm.openLink(link)
                        }
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.tokens.hairline
                }
            }

            Item { width: 1; height: block.continues ? (paragraphFont.leading - 1) * paragraphMetrics.height : 14 }
        }

        footer: Column {
            x: 16
            width: list.width - 32

            Column {
                visible: root.vm !== null && root.vm.view === "data"
                width: parent.width

                Item { width: 1; height: 18 }

                OstrelLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    size: 13
                    color: root.tokens.ink50
                    text: root.vm ? root.vm.texts.didThisFix : ""
                }

                Item { width: 1; height: 10 }

                RowLayout {
                    width: parent.width
                    spacing: 8

                    OstrelBtn {
                        objectName: "help-article-contact"
                        Layout.fillWidth: true
                        fullWidth: false
                        label: root.vm ? root.vm.texts.contactSupport : ""
                        variant: OstrelBtnVariant.Primary
                        size: OstrelBtnSize.Md
                        action: function() { root.vm.contactSupport(true) }
                    }

                    OstrelBtn {
                        objectName: "help-article-thanks"
                        Layout.fillWidth: true
                        fullWidth: false
                        label: root.vm ? root.vm.texts.yesThanks : ""
                        variant: OstrelBtnVariant.Outline
                        size: OstrelBtnSize.Md
                        action: function() { root.vm.sayThanks() }
                    }
                }
            }

            Item { width: 1; height: 36 }
        }
    }
}
