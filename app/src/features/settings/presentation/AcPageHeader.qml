import QtQuick
import Ostrel.Ui

// The header of the auto-connect and kill-switch pages: the bar with its back action, the
// large title and the intro under it.
Column {
    id: header

    property string title
    property string intro

    signal back()

    width: parent ? parent.width : 0
    spacing: 0

    OstrelNavBar {
        width: parent.width
        showBack: true
        onBack: header.back()
    }

    OstrelLabel {
        x: 20
        width: parent.width - 40
        size: 28
        weight: 700
        letter: -0.03
        wrapMode: Text.Wrap
        text: header.title
    }

    Item { width: 1; height: 6 }

    OstrelLabel {
        x: 20
        width: parent.width - 40
        size: 12.5
        wrapMode: Text.Wrap
        color: OstrelTheme.tokens.ink50
        text: header.intro
    }

    Item { width: 1; height: 18 }
}
