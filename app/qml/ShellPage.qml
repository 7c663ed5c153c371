import QtQuick
import QtQuick.Layouts
import Ostrel.Ui

// The page of the tab shell: the current branch's page stack above the tab bar. All five
// branches stay alive side by side, each with its own stack; only the current one shows.
// While the on-screen keyboard is open the tab bar and the home indicator give their room
// to the branch.
Rectangle {
    id: root

    property var page
    property var app
    readonly property var shell: app ? app.shell : null

    objectName: "shellPage"
    color: OstrelTheme.tokens.bg

    Binding {
        target: root.shell
        property: "keyboardInset"
        value: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            objectName: "shellBranches"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.shell ? root.shell.currentTab : 0

            Repeater {
                model: root.app ? root.app.router.branches : []

                delegate: PageStackView {
                    required property var modelData

                    pages: modelData
                    app: root.app
                }
            }
        }

        OstrelTabBar {
            objectName: "shellTabBar"
            Layout.fillWidth: true
            visible: root.shell ? root.shell.tabBarShown : true
            current: root.shell ? root.shell.currentTab : 0
            hidden: root.shell ? root.shell.hiddenTabs : []
            badged: root.shell ? root.shell.badgedTabs : []
            onSelected: tab => root.shell.tapTab(tab)
        }

        OstrelHomeIndicator {
            Layout.fillWidth: true
            visible: root.shell ? root.shell.tabBarShown : true
        }
    }
}
