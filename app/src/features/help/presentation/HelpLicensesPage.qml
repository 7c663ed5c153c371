import QtQuick
import Ostrel.Ui
import Ostrel.Help

// The licence page over the help screen: the application's name and version, then every
// registered notice with the packages it covers.
OstrelScaffold {
    id: root

    property var vm: HelpScreens.licensesModel(root)
    signal closed()

    objectName: "help-licenses"

    OstrelNavBar {
        id: bar

        width: parent.width
        showBack: true
        title: root.vm.applicationName
        onBack: root.closed()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 18

            OstrelLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                mono: true
                size: 11
                color: root.tokens.ink50
                text: root.vm.version
            }

            Repeater {
                model: root.vm.entries

                delegate: Column {
                    required property var modelData

                    width: parent.width
                    spacing: 8

                    OstrelLabel {
                        width: parent.width
                        size: 15
                        weight: 600
                        wrapMode: Text.Wrap
                        text: modelData.packages
                    }

                    Repeater {
                        model: modelData.paragraphs

                        delegate: OstrelLabel {
                            required property var modelData

                            width: parent.width
                            size: 12
                            wrapMode: Text.Wrap
                            color: OstrelTheme.tokens.ink72
                            text: modelData
                        }
                    }
                }
            }
        }
    }
}
