import QtQuick
import Ostrel.Ui

// The standard dialog body: title, message, further content and the actions, right-aligned
// and wrapping. It scrolls when taller than the room it is given. Open it with
// OstrelDialogs.show(item, component, properties, onClosed); actions close it through `dialog`.
Flickable {
    id: root

    property string title
    property string message
    property Component content: null
    default property alias actions: actionFlow.data
    // Given by the dialog frame.
    property var dialog: null

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property bool hasActions: actionFlow.children.length > 0
    readonly property var gaps: OstrelDialogs.gaps(root.title.length > 0, root.message.length > 0,
                                                   root.content !== null, root.hasActions)

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 36
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column

        x: 20
        y: 20
        width: root.width - 40

        Text {
            visible: root.title.length > 0
            width: column.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.tokens.ink
            font: OstrelText.sans(17, -0.01, 600)
        }

        Item { width: 1; height: root.gaps.afterTitle }

        Text {
            visible: root.message.length > 0
            width: column.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.tokens.ink72
            font: OstrelText.sans(13, 0)
            lineHeightMode: Text.FixedHeight
            lineHeight: 13 * 1.45
        }

        Item { width: 1; height: root.gaps.afterMessage }

        Loader {
            width: column.width
            sourceComponent: root.content
        }

        Item { width: 1; height: root.gaps.beforeActions }

        Item {
            visible: root.hasActions
            width: column.width
            height: actionFlow.height

            Flow {
                id: actionFlow

                readonly property real naturalWidth: {
                    let w = 0
                    for (let i = 0; i < children.length; ++i)
                        w += children[i].implicitWidth + (i > 0 ? spacing : 0)
                    return w
                }

                anchors.right: parent.right
                width: Math.min(parent.width, naturalWidth)
                spacing: 8
            }
        }
    }
}
