import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call

// The in-call page's add-to-call sheet, opened with OstrelDialogs.showScrollSheet, whose frame
// closes it on Escape and on a click beside it: at most 80 % of the window, above the keyboard.
// Its rules live in CallAddSheetModel.
Rectangle {
    id: root

    property string partyName
    property var dialog: null
    property var vm: CallScreens.addSheetModel(root)
    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property real keyboard: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    objectName: "call-add-sheet"
    color: tokens.bg
    // The frame sizes the sheet from this, so its own height cannot.
    implicitHeight: Math.min((Window.height > 0 ? Window.height : 10000) * 0.8, column.implicitHeight + 32 + keyboard)

    function close() {
        if (root.dialog)
            root.dialog.close()
    }

    Binding {
        target: root.vm
        property: "partyName"
        value: root.partyName
    }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: root.tokens.hairline
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: root.keyboard
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column

            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Item {
                width: parent.width
                height: title.implicitHeight

                OstrelLabel {
                    id: title

                    size: 20
                    weight: 700
                    text: root.vm.texts.title
                }

                OstrelLabel {
                    objectName: "call-add-cancel"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    color: root.tokens.accent
                    text: root.vm.texts.cancel
                    Accessible.role: Accessible.Button
                    Accessible.name: text

                    OstrelPressable {
                        anchors.fill: parent
                        anchors.margins: -8
                        ringOutset: 0
                        onActivated: root.close()
                    }
                }
            }

            OstrelLabel {
                objectName: "call-add-hold-line"
                width: parent.width
                wrapMode: Text.Wrap
                size: 13
                color: root.tokens.ink72
                text: root.vm.holdLine
            }

            OstrelInput {
                objectName: "call-add-field"
                width: parent.width
                label: root.vm.texts.field
                inputMethodHints: Qt.ImhDialableCharactersOnly
                autocorrect: false
            }

            OstrelBtn {
                objectName: "call-add-call"
                label: root.vm.texts.call
                size: OstrelBtnSize.Md
                leadingIcon: OstrelIconName.Phone
                action: null
            }

            CallNotYet { label: root.vm.texts.notYet }

            CallLabel { text: root.vm.texts.recent }

            CallEmptyState {
                visible: root.vm.recent.length === 0
                text: root.vm.texts.empty
            }

            Repeater {
                model: root.vm.recent

                delegate: CallRecentRow {
                    required property var modelData

                    width: column.width
                    row: modelData
                    tappable: false
                }
            }
        }
    }
}
