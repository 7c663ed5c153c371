import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n

// The new-ticket sheet's content: grab handle, Cancel / title / Send, the two fields and the
// error. Its rules live in NewTicketSheetModel; it closes with whether a ticket was created.
Rectangle {
    id: root

    property var vm
    property var dialog: null
    property var controller: null

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    objectName: "new-ticket-sheet"
    color: tokens.surface
    implicitHeight: body.implicitHeight + 28 + Qt.inputMethod.keyboardRectangle.height

    Connections {
        target: root.vm
        function onFinished(created) { if (root.dialog) root.dialog.close(created) }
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

    // A tap outside the fields takes the keyboard focus away.
    MouseArea {
        id: backgroundTap

        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: Qt.inputMethod.keyboardRectangle.height
        contentHeight: body.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body

            x: 16
            y: 10
            width: parent.width - 32
            spacing: 0

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: root.tokens.hairline
            }

            Item { width: 1; height: 12 }

            RowLayout {
                width: parent.width

                OstrelLabel {
                    objectName: "support.cancel"
                    size: 14
                    color: root.vm.canCancel ? root.tokens.ink : root.tokens.ink30
                    text: root.vm.texts.cancel

                    OstrelPressable {
                        anchors.fill: parent
                        anchors.margins: -8
                        pressable: root.vm.canCancel
                        onActivated: root.vm.cancel()
                    }
                }

                OstrelLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    size: 16
                    weight: 600
                    text: root.vm.texts.title
                }

                OstrelLabel {
                    objectName: "support.submit"
                    size: 14
                    weight: 600
                    color: root.vm.canSend ? root.tokens.accent : root.tokens.ink50
                    text: root.vm.sendLabel

                    OstrelPressable {
                        anchors.fill: parent
                        anchors.margins: -8
                        pressable: root.vm.canSend
                        onActivated: root.vm.submit()
                    }
                }
            }

            Item { width: 1; height: 16 }

            OstrelInput {
                objectName: "support.subject"
                width: parent.width
                label: root.vm.texts.subjectLabel
                placeholder: root.vm.texts.subjectPlaceholder
                onEdited: (text) => { root.vm.subject = text }

                Binding on text { value: root.vm.subject }
            }

            Item { width: 1; height: 12 }

            OstrelInput {
                objectName: "support.message"
                width: parent.width
                label: root.vm.texts.messageLabel
                placeholder: root.vm.texts.messagePlaceholder
                maxLines: 5
                onEdited: (text) => { root.vm.message = text }

                Binding on text { value: root.vm.message }
            }

            Item {
                visible: root.vm.errorView !== "none"
                width: 1
                height: 12
            }

            OstrelLabel {
                objectName: "support.sheet-error"
                visible: root.vm.errorView === "text"
                width: parent.width
                size: 12
                wrapMode: Text.Wrap
                color: root.tokens.danger
                text: root.vm.errorText
            }

            OstrelFriendlyError {
                visible: root.vm.errorView === "api"
                width: parent.width
                technicalText: root.vm.errorTechnical
                kind: root.vm.errorKind
            }
        }
    }
}
