import QtQuick
import Ostrel.Ui

// Every control of the design system, in the light set (left) and the dark set (right).
// `section` picks one part ("frame", "controls", "lists", "icons", "brand", "feedback",
// "graph") or all of them; scripts/render-gallery renders each part to a PNG.
Row {
    id: gallery

    property string section: "all"
    property real columnWidth: 400

    Repeater {
        model: [OstrelTokenSets.light, OstrelTokenSets.dark]

        delegate: OstrelScaffold {
            id: page

            required property var modelData

            tokens: modelData
            width: gallery.columnWidth
            height: column.implicitHeight + 24

            OstrelGalleryColumn {
                id: column
                y: 12
                width: page.width
                section: gallery.section
            }
        }
    }
}
