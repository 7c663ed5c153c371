import QtQuick
import Ostrel.Ui

// A tappable mono label of the developer panels; always enabled.
OstrelLabel {
    id: root

    signal tapped()

    mono: true
    size: 10
    topPadding: 4
    bottomPadding: 4
    OstrelPressable { anchors.fill: parent; onActivated: root.tapped() }
}
