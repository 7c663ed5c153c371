import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import "qrc:/ostrel/offline"

// The frame of every affiliate page: the back bar, a scrolling column with the title, the
// subtitle and the page's content, and an optional bottom bar above the home indicator.
// The page's model (vm) supplies back(), toasts and retranslate().
OstrelScaffold {
    id: root

    property var vm: null
    property string title
    property string subtitle
    default property alias content: column.data
    // A page's list of the user's data, under the content: the rows' model and delegate (its
    // width is the page's less 40, at x 20), then `tail`.
    property var rows: null
    property Component row: null
    property alias tail: tailColumn.data
    property alias bottomBar: bottomColumn.data
    // Shown above the title.
    property alias leading: leadingHolder.data
    property bool hasBottom: false
    // The offline banner of the affiliate area, under the title.
    property bool showBanner: true
    property alias flick: flickable
    // A token colour by name ("ok", "accent", "ink72", ...); "muted" and unknown names are ink 50 %.
    function tone(name) {
        const colour = name === "muted" ? undefined : root.tokens[name]
        return colour !== undefined ? colour : root.tokens.ink50
    }

    // The page's own back action; by default the model's.
    signal backRequested()
    onBackRequested: if (root.vm) root.vm.back()

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        ignoreUnknownSignals: true
        function onToast(message, kind) {
            OstrelToasts.hide(root)
            OstrelToasts.show(root, message, { kind: kind === "success" ? OstrelToastKind.Success : OstrelToastKind.Error })
        }
    }

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        onBack: root.backRequested()
    }

    // The page scrolls as one list: the column is its header, then the rows of `rows` (none on
    // most pages) as `row` builds them while they scroll into view, then the tail column.
    ListView {
        id: flickable

        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomStrip.top
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        model: root.rows
        delegate: root.row
        // Tab and the arrows take the rows in reading order, after a scroll back up too.
        Component.onCompleted: OstrelRowOrder.keep(flickable)

        // Kept at the very top while it is there: the header grows when the data arrives, which
        // must not scroll the title away.
        property bool atTop: true
        onContentYChanged: atTop = contentY <= originY + 1
        onOriginYChanged: if (atTop) contentY = originY

        // The list makes and places its header and footer; the columns move into them.
        header: Item {
            width: flickable.width
            height: column.implicitHeight + 4
            Component.onCompleted: column.parent = this
        }

        footer: Item {
            width: flickable.width
            height: tailColumn.implicitHeight + 28
            Component.onCompleted: tailColumn.parent = this
        }
    }

    // Until the list has made its header and footer.
    Item {
        visible: false

        Column {
            id: column

            x: 20
            y: 4
            width: flickable.width - 40
            spacing: 14

            Item {
                id: leadingHolder
                width: parent.width
                height: childrenRect.height
                visible: children.length > 0
            }

            OstrelLabel {
                objectName: "aff-page-title"
                width: parent.width
                wrapMode: Text.Wrap
                size: 28
                weight: 700
                text: root.title
            }

            OstrelLabel {
                visible: root.subtitle.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                size: 12.5
                color: root.tokens.ink50
                text: root.subtitle
            }

            Loader {
                width: parent.width
                active: root.showBanner && root.vm !== null
                visible: active && item !== null && item.visible
                sourceComponent: OfflineSnapshotBanner {
                    banner: root.vm.banner
                    bottomMargin: 0
                    inkColor: root.tokens.ink
                }
            }
        }

        Column {
            id: tailColumn

            x: 20
            width: flickable.width - 40
            spacing: 14
        }
    }

    Rectangle {
        id: bottomStrip

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: indicator.top
        height: root.hasBottom ? bottomColumn.implicitHeight + 24 : 0
        visible: root.hasBottom
        color: root.tokens.bg

        Rectangle {
            width: parent.width
            height: 1
            color: root.tokens.hairline
        }

        Column {
            id: bottomColumn

            x: 20
            y: 12
            width: parent.width - 40
            spacing: 8
        }
    }

    OstrelHomeIndicator {
        id: indicator

        anchors.bottom: parent.bottom
        width: parent.width
    }
}
