import QtQuick
import Ostrel.Ui

// A small ring (20 by 20, stroke 2) with 24 above and below.
Item {
    width: parent ? parent.width : 20
    implicitHeight: 68

    OstrelSpinner {
        anchors.centerIn: parent
        width: 20
        height: 20
        strokeWidth: 2
        color: OstrelTheme.tokens.accent
    }
}
