import QtQuick
import Ostrel.Ui

// Tiles two per row, 8 apart; an odd last tile sits beside an empty space of its width.
// model: [{label, value, ok}].
Grid {
    id: root

    property var tiles: []

    width: parent ? parent.width : 0
    columns: 2
    rowSpacing: 8
    columnSpacing: 8

    Repeater {
        model: root.tiles

        delegate: AffTile {
            required property var modelData
            required property int index

            objectName: "aff-tile-" + index
            width: (root.width - 8) / 2
            label: modelData.label
            value: modelData.value
            valueColor: modelData.ok ? OstrelTheme.tokens.ok : OstrelTheme.tokens.ink
        }
    }
}
