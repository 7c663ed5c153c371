import QtQuick
import Ostrel.Ui

// The body of the eSIM pages' bottom sheets, opened with OstrelDialogs.showScrollSheet: the
// grabber, the title, an optional note and the sheet's own column, scrolling when taller than
// the window allows.
Item {
    id: sheetRoot

    property var controller
    property var dialog
    property string title
    property string message
    default property alias content: column.data

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    // The window caps the sheet; its frame sizes it from this, so its own height cannot.
    implicitHeight: Math.min(column.implicitHeight + 34, Window.height > 0 ? Window.height : 10000)

    function close() {
        if (sheetRoot.dialog)
            sheetRoot.dialog.close()
    }

    Rectangle {
        anchors.fill: parent
        color: sheetRoot.tokens.surface

        Rectangle {
            width: parent.width
            height: 1
            color: sheetRoot.tokens.hairline
        }
    }

    OstrelSheetScrollDrag {
        anchors.fill: parent
        controller: sheetRoot.controller ? sheetRoot.controller : null
        flickable: list
        onCloseRequested: sheetRoot.close()

        Flickable {
            id: list

            anchors.fill: parent
            contentHeight: column.implicitHeight + 34
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column

                x: 20
                y: 14
                width: list.width - 40
                spacing: 12

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 36
                    height: 4
                    radius: 2
                    color: sheetRoot.tokens.hairline
                }

                OstrelLabel {
                    visible: sheetRoot.title.length > 0
                    width: parent.width
                    size: 20
                    weight: 700
                    letter: -0.02
                    text: sheetRoot.title
                }

                OstrelLabel {
                    visible: sheetRoot.message.length > 0
                    width: parent.width
                    size: 13
                    wrapMode: Text.Wrap
                    color: sheetRoot.tokens.ink50
                    text: sheetRoot.message
                }
            }
        }
    }
}
