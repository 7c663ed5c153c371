import QtQuick
import Ostrel.Ui

// The header of the mail pages: the back chevron (and a trailing control) over the title and
// the subtitle. The page's model decides where back goes.
Column {
    id: root

    property string title
    property string subtitle
    property real titleSize: 28
    property string backLabel
    property Component trailing: null
    signal back()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    x: 16
    width: parent ? parent.width - 32 : 0
    topPadding: 8
    spacing: 0

    Item {
        width: parent.width
        height: 36

        Item {
            objectName: "mail-back"
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter

            OstrelIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: OstrelIconName.ChevLeft
                size: 22
                color: root.tokens.accent
            }

            OstrelPressable {
                anchors.fill: parent
                iconOnly: true
                Accessible.role: Accessible.Button
                Accessible.name: root.backLabel
                Accessible.onPressAction: root.back()
                onActivated: root.back()
            }
        }

        Loader {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.trailing
        }
    }

    Item {
        visible: root.title.length > 0
        width: 1
        height: root.titleSize >= 32 ? 12 : 10
    }

    OstrelLabel {
        objectName: "mail-title"
        visible: root.title.length > 0
        width: parent.width
        wrapMode: Text.Wrap
        size: root.titleSize
        weight: 700
        text: root.title
    }

    OstrelLabel {
        visible: root.subtitle.length > 0
        width: parent.width
        topPadding: 4
        wrapMode: Text.Wrap
        size: 12.5
        color: root.tokens.ink50
        text: root.subtitle
    }
}
