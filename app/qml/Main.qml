import QtQuick
import QtQuick.Window
import Ostrel.Ui

// The app's window. Every page the router shows sits inside the app-wide wrappers, from the
// outside in: the token set of the appearance mode (and the reading direction of the
// locale), the tap-outside dismissal of the keyboard, and the page stack with the update
// gate and the toast messenger above it. The downloaded texts' refresh and the feature
// switches' watch run in the root, OstrelApp.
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

    // Ctrl+Q closes the window as its close button does, and so quits the same way.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }

    TapOutsideToDismissKeyboard {
        anchors.fill: parent
        OstrelTheme.tokens: OstrelAppearance.tokens
        LayoutMirroring.enabled: window.app.rightToLeft
        LayoutMirroring.childrenInherit: true

        // Wider than a phone, the pages, the tab bar, the update gate and the toasts stay a
        // centred column of bounded width.
        Item {
            objectName: "appColumn"
            width: Math.min(parent.width, window.app.pageColumnWidth)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter

            // Under a forced update the pages stay in place but take no input and are hidden
            // from accessibility.
            PageStackView {
                objectName: "appPageStack"
                anchors.fill: parent
                // The suggestion card takes its own room below the pages: a control under it
                // could take the keyboard unseen.
                anchors.bottomMargin: suggestion.item ? suggestion.item.height + 2 * suggestion.anchors.margins : 0
                focus: true
                pages: window.app.router.pages
                app: window.app
                enabled: !window.app.updateGate.forced
                Accessible.ignored: window.app.updateGate.forced
            }

            // The update gate: the suggestion card under the page, or the forced notice over
            // all, each built only while it shows. Named by file, they also compile only then:
            // the first frame waits for every type its files name.
            Loader {
                id: suggestion

                active: window.app.updateGate.suggestionVisible && !window.app.updateGate.forced
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                Component.onCompleted: setSource("UpdateAvailableCard.qml", { gate: window.app.updateGate })
            }

            Loader {
                active: window.app.updateGate.forced
                anchors.fill: parent
                Component.onCompleted: setSource("UpdateRequiredScreen.qml", { gate: window.app.updateGate })
            }

            // The window's toast messenger, over every page.
            OstrelToastHost {}
        }
    }
}
