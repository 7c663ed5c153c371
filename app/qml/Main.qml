import QtQuick
import QtQuick.Window
import Ostrel.Ui

// The app's window. Every page the router shows sits inside the app-wide wrappers, from the
// outside in: the token set of the appearance mode (and the reading direction of the
// locale), the tap-outside dismissal of the keyboard, and the page stack with the toast
// messenger above it.
Window {
    id: window

    // The root, OstrelApp.
    required property var app

    width: 420
    height: 860
    visible: true
    title: app.title
    color: OstrelAppearance.tokens.bg

    Behavior on color {
        ColorAnimation { duration: window.app.themeAnimationMs }
    }

    TapOutsideToDismissKeyboard {
        anchors.fill: parent
        OstrelTheme.tokens: OstrelAppearance.tokens
        LayoutMirroring.enabled: window.app.rightToLeft
        LayoutMirroring.childrenInherit: true

        PageStackView {
            objectName: "appPageStack"
            anchors.fill: parent
            pages: window.app.router.pages
            app: window.app
        }

        // The window's toast messenger, over every page.
        OstrelToastHost {}
    }
}
