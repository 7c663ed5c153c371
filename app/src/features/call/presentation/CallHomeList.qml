import QtQuick
import Ostrel.Ui

// A tab of the home as one list that builds its rows as they scroll into view: the header is
// the home's top (`pageTop`: the title, the number card and the segments) with the tab's own
// top (`tabTop`) under it, the rows are the tab's (vm.rows, one `row` map each) and the footer
// is the tab's bottom (`tabBottom`) and room for the keypad button. Kept at the very top while
// it is there: the header grows when the data arrives and the rows change on a search.
OstrelListView {
    id: root

    property var vm
    property Component pageTop
    property Component tabTop
    property Component tabBottom
    // False while the home shows its load error: only the top then.
    property bool shown: true
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property real inset: 16
    readonly property real inner: width - 2 * inset

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    model: shown ? vm.rows : null

    // A top or bottom says by its own `visible` whether it shows; its loader stays visible so
    // that a part hidden when it is made can still appear, and takes no room while it is hidden.
    header: Column {
        width: root.width
        topPadding: 12

        Loader {
            x: root.inset
            width: root.inner
            sourceComponent: root.pageTop
        }

        Item {
            visible: root.shown
            width: 1
            height: 12
        }

        Item {
            x: root.inset
            width: root.inner
            height: top.item && top.item.visible ? top.height : 0
            visible: root.shown

            Loader {
                id: top

                width: parent.width
                sourceComponent: root.tabTop
            }
        }
    }

    footer: Column {
        width: root.width

        Item {
            x: root.inset
            width: root.inner
            height: bottom.item && bottom.item.visible ? bottom.height : 0
            visible: root.shown

            Loader {
                id: bottom

                width: parent.width
                sourceComponent: root.tabBottom
            }
        }

        Item { width: 1; height: 84 }
    }
}
