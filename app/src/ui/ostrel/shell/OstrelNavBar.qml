import QtQuick
import Ostrel.Ui
import Ostrel.L10n

// The top bar: a back chevron (when showBack), the centred title and a trailing control. The
// 40-wide empty boxes keep the title centred whether or not the side controls exist.
Item {
    id: root

    property string title
    property bool showBack: false
    property Component trailing: null
    property Component titleLeading: null
    signal back()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitWidth: 360
    implicitHeight: Math.max(44, row.implicitHeight + 8)

    Item {
        id: row

        x: 8
        y: 4
        width: root.width - 16
        height: root.height - 8
        implicitHeight: Math.max(left.height, middle.implicitHeight, right.height)

        Item {
            id: left

            width: root.showBack ? 34 : 40
            height: root.showBack ? 34 : 0
            anchors.verticalCenter: parent.verticalCenter

            OstrelIcon {
                visible: root.showBack
                x: 8
                y: 8
                name: OstrelIconName.ChevLeft
                size: 18
                color: "#FF4200"
                strokeWidth: 1.8
            }
        }

        // The whole padded left area reacts.
        OstrelPressable {
            objectName: "nav-back"
            visible: root.showBack
            x: -8
            y: -4
            width: left.width + 8
            height: root.height
            ringOutset: 0
            iconOnly: true
            onActivated: root.back()
            Accessible.role: Accessible.Button
            Accessible.name: Texts.tr.t("common.back")
            Accessible.onPressAction: root.back()
        }

        Item {
            id: middle

            anchors.left: left.right
            anchors.right: right.left
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: titleRow.implicitHeight
            height: implicitHeight

            Row {
                id: titleRow

                visible: root.title.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                spacing: leading.item ? 8 : 0

                Loader {
                    id: leading
                    sourceComponent: root.titleLeading
                    anchors.verticalCenter: parent.verticalCenter
                }

                Text {
                    width: Math.min(implicitWidth, middle.width - (leading.item ? leading.width + 8 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: root.tokens.ink
                    font: OstrelText.sans(16, -0.01, 600)
                }
            }
        }

        Item {
            id: right

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: trailingLoader.item ? trailingLoader.item.width : 40
            height: trailingLoader.item ? trailingLoader.item.height : 0

            Loader {
                id: trailingLoader
                sourceComponent: root.trailing
            }
        }
    }
}
