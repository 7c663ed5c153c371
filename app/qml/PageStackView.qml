import QtQuick

// One page stack of the router, bottom first. Every page on it stays alive; the top page is
// shown, and the page under it too while the top one is a sheet. The top page holds the
// keyboard focus; Escape on a pushed page that does not take it itself goes back.
FocusScope {
    id: root

    // A PageStackModel, and the root handed on to every page.
    property var pages
    property var app

    readonly property int count: pages ? pages.count : 0
    readonly property bool topIsSheet: count > 0 && !!pages.get(count - 1).arguments.sheet

    // A page that went away took the keyboard focus with it: the new top page takes it back,
    // unless something else (a dialog, a field) holds it by then.
    onCountChanged: Qt.callLater(root.takeFocusBack)
    // The same when the keyboard falls to nothing otherwise (a sheet whose opener went away
    // closed): Escape and Tab then still start from the page.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const window = root.Window.window
            if (window && window.active && (!window.activeFocusItem || window.activeFocusItem === window.contentItem))
                Qt.callLater(root.takeFocusBack)
        }
    }
    function takeFocusBack() {
        const window = root.Window.window
        if (window && root.visible && (!window.activeFocusItem || window.activeFocusItem === window.contentItem))
            root.forceActiveFocus()
    }

    Repeater {
        model: root.pages

        delegate: Loader {
            id: pageLoader

            required property int index
            required property var model

            readonly property bool shown: index === root.count - 1 || (root.topIsSheet && index === root.count - 2)

            anchors.fill: parent
            visible: shown
            enabled: index === root.count - 1
            focus: index === root.count - 1
            z: index
            asynchronous: false

            Keys.onEscapePressed: (event) => {
                if (pageLoader.index > 0 && root.app)
                    root.app.router.pop()
                else
                    event.accepted = false
            }

            Component.onCompleted: setSource(model.component, { app: root.app })

            Binding {
                target: pageLoader.item
                property: "page"
                when: pageLoader.status === Loader.Ready
                value: ({
                    key: pageLoader.model.key,
                    name: pageLoader.model.name,
                    location: pageLoader.model.location,
                    uri: pageLoader.model.uri,
                    pathParams: pageLoader.model.pathParams,
                    queryParams: pageLoader.model.queryParams,
                    arguments: pageLoader.model.arguments,
                    extra: pageLoader.model.extra,
                    error: pageLoader.model.error
                })
            }
        }
    }
}
