import QtQuick
import Ostrel.Ui

// The page frame: the token set of the theme preferences (following the platform's brightness
// in mode system, also while the preferences load), the page background, and the body.
// A full-screen page: OstrelScaffold { Column { OstrelNavBar {...} ...; OstrelHomeIndicator {} } }
Rectangle {
    id: root

    default property alias body: content.data
    // The resolved set; a page may pin one (the gallery shows both).
    property OstrelTokens tokens: OstrelAppearance.tokens

    OstrelTheme.tokens: root.tokens
    color: OstrelTheme.tokens.bg

    // Desktop windows have no insets; the body fills the frame.
    Item {
        id: content
        anchors.fill: parent
    }
}
