import QtQuick
import Ostrel.Ui

// A card's glyph on an accent tile; the shape comes from monitorServiceGlyph.
Rectangle {
    id: root

    property string glyph: "globe"
    property real edge: 22

    width: root.edge
    height: root.edge
    radius: 0.23 * root.edge
    color: Qt.rgba(1, 0.259, 0, 0.14)
    border.width: 1
    border.color: Qt.rgba(1, 0.259, 0, 0.45)

    readonly property var icons: ({
        "message": OstrelIconName.Message, "play": OstrelIconName.Play, "send": OstrelIconName.Send,
        "camera": OstrelIconName.Video, "cross": OstrelIconName.X, "ellipsis": OstrelIconName.More,
        "globe": OstrelIconName.Globe
    })
    readonly property var letters: ({ "tag": "◈", "number": "#", "letterG": "G", "apple": "A", "bubbles": "❝❞" })

    OstrelIcon {
        visible: root.icons[root.glyph] !== undefined
        anchors.centerIn: parent
        width: 0.59 * root.edge
        height: width
        size: width
        color: "#FF4200"
        name: visible ? root.icons[root.glyph] : OstrelIconName.Globe
    }
    OstrelLabel {
        visible: root.letters[root.glyph] !== undefined
        anchors.centerIn: parent
        size: 0.45 * root.edge
        weight: 700
        color: "#FF4200"
        text: root.letters[root.glyph] || ""
    }
}
