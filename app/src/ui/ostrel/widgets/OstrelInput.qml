import QtQuick
import QtQuick.Templates as T
import Ostrel.Ui

// The app's text input: an optional upper-case caption, the field (with a trailing control
// and a suffix), and an error line under the box. Obscured input has one line.
Column {
    id: root

    property string label
    property string placeholder
    property string text
    property string suffix
    property string error
    property bool obscure: false
    property bool autofocus: false
    property int maxLines: 1
    property bool autocorrect: true
    property int inputMethodHints: Qt.ImhNone
    // The keyboard's action key (EnterKey.Search, EnterKey.Done, ...).
    property int enterKeyType: Qt.EnterKeyDefault
    // What the field accepts (the formatters of a form): a validator and a length limit.
    property var validator: null
    property int maximumLength: 32767
    property Component trailing: null
    // Rewrites each edit: an object whose formatEdit(text, cursor) gives { text, cursor }.
    property var formatter: null
    // The text field itself, to focus it or to find it by a key of the caller's.
    readonly property Item field: loader.item && loader.item.editor ? loader.item.editor : loader.item
    signal edited(string text)
    signal submitted(string text)

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property int lines: OstrelControls.inputLines(root.obscure, root.maxLines)
    readonly property int hints: root.inputMethodHints
                                 | (root.autocorrect ? 0 : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase))
                                 | (root.obscure ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : 0)
                                 | (root.lines > 1 ? Qt.ImhMultiLine : 0)

    spacing: 0
    width: parent ? parent.width : 300

    // The page that scrolls keeps the field in view when it takes the keyboard, and the caret
    // as it moves: a field below the fold (or under a bar at the page's foot) is still seen.
    function reveal(top, bottom) {
        for (let p = root.parent; p; p = p.parent) {
            if (!(p instanceof Flickable) || !p.interactive)
                continue
            const from = root.mapToItem(p.contentItem, 0, top).y - 4
            const to = root.mapToItem(p.contentItem, 0, bottom).y + 4
            const lowest = p.originY + Math.max(0, p.contentHeight - p.height)
            if (to > p.contentY + p.height)
                p.contentY = Math.min(lowest, to - p.height)
            if (from < p.contentY)
                p.contentY = Math.max(p.originY, from)
            return
        }
    }
    Connections {
        target: root.field
        function onActiveFocusChanged() {
            if (root.field.activeFocus)
                root.reveal(0, box.height)
        }
        function onCursorRectangleChanged() {
            if (!root.field.activeFocus)
                return
            const caret = root.field.cursorRectangle
            const at = root.field.mapToItem(root, caret.x, caret.y)
            root.reveal(at.y, at.y + caret.height)
        }
    }

    Rectangle {
        id: box

        width: root.width
        height: column.implicitHeight + 20
        color: root.tokens.surface3
        // The ring of the keyboard focus is the accent; an error keeps its own colour.
        border.width: root.field && root.field.activeFocus ? 2 : 1
        border.color: root.error.length > 0 ? root.tokens.danger
                                            : (root.field && root.field.activeFocus ? root.tokens.accent : root.tokens.hairline)
        opacity: root.enabled ? 1 : 0.55

        // The whole box is the field's: a click on the caption or the padding focuses it.
        MouseArea {
            anchors.fill: parent
            enabled: root.enabled
            cursorShape: Qt.IBeamCursor
            onPressed: if (root.field) root.field.forceActiveFocus(Qt.MouseFocusReason)
        }

        Column {
            id: column

            x: 14
            y: 10
            width: box.width - 28

            Text {
                visible: root.label.length > 0
                text: root.label.toUpperCase()
                textFormat: Text.PlainText
                color: root.tokens.ink50
                font: OstrelText.mono(9, 0.14)
            }

            Row {
                width: column.width
                spacing: trailingLoader.item ? 8 : 0

                Loader {
                    id: loader

                    width: column.width - (trailingLoader.item ? trailingLoader.width + 8 : 0) - (suffixText.visible ? suffixText.width + 6 : 0)
                    sourceComponent: root.lines > 1 ? areaComponent : fieldComponent
                    anchors.verticalCenter: parent.verticalCenter
                    // A loader is a focus scope: the field's own focus reaches the window only through it.
                    focus: root.autofocus
                }

                Text {
                    id: suffixText
                    visible: root.suffix.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.suffix
                    textFormat: Text.PlainText
                    color: root.tokens.ink50
                    font: OstrelText.mono(12, 0.04)
                }

                Loader {
                    id: trailingLoader
                    sourceComponent: root.trailing
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Item { visible: root.error.length > 0; width: 1; height: 6 }

    Text {
        visible: root.error.length > 0
        width: root.width
        text: root.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.tokens.danger
        font: OstrelText.sans(12, 0)
    }

    Component {
        id: fieldComponent

        T.TextField {
            id: textField
            text: root.text
            placeholderText: root.placeholder
            placeholderTextColor: root.tokens.ink30
            color: root.tokens.ink
            selectionColor: Qt.rgba(1, 0.259, 0, 0.3)
            selectedTextColor: root.tokens.ink
            font: OstrelText.sans(15, 0)
            topPadding: 3
            bottomPadding: 3
            leftPadding: 0
            rightPadding: 0
            implicitHeight: contentHeight + 6
            enabled: root.enabled
            focus: root.autofocus
            echoMode: root.obscure ? TextInput.Password : TextInput.Normal
            validator: root.validator
            maximumLength: root.maximumLength
            EnterKey.type: root.enterKeyType
            passwordCharacter: "\u2022"
            inputMethodHints: root.hints
            cursorDelegate: Rectangle { width: 1.5; color: "#FF4200"; visible: textField.cursorVisible }
            onTextEdited: {
                if (root.formatter) {
                    const edit = root.formatter.formatEdit(text, cursorPosition)
                    if (edit.text !== text)
                        text = edit.text
                    cursorPosition = edit.cursor
                }
                // The caller hears first: a caller whose text follows its model then keeps its
                // binding, and a model that clears the text later clears the field.
                root.edited(text)
                if (root.text !== text)
                    root.text = text
            }
            onAccepted: root.submitted(text)
            Keys.onPressed: (event) => fieldMenu.takeKey(event)

            OstrelFieldMenu {
                id: fieldMenu
                field: textField
                obscured: root.obscure
            }

            Text {
                visible: textField.text.length === 0 && textField.preeditText.length === 0
                y: textField.topPadding
                width: textField.width
                elide: Text.ElideRight
                text: textField.placeholderText
                textFormat: Text.PlainText
                color: textField.placeholderTextColor
                font: textField.font
            }
        }
    }

    Component {
        id: areaComponent

        // Grows with its text up to the line limit, then scrolls: by the wheel, and to keep the
        // caret in view while typing.
        Flickable {
            id: scroller

            readonly property Item editor: textArea
            readonly property real limit: root.lines * fontMetrics.lineSpacing + textArea.topPadding + textArea.bottomPadding

            implicitHeight: Math.min(textArea.implicitHeight, scroller.limit)
            height: implicitHeight
            contentWidth: width
            contentHeight: textArea.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // Dragging selects text; the wheel scrolls.
            interactive: false
            clip: true

            onContentHeightChanged: {
                if (scroller.contentY > Math.max(0, scroller.contentHeight - scroller.height))
                    scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height)
            }

            function follow(caret) {
                if (caret.y < scroller.contentY)
                    scroller.contentY = Math.max(0, caret.y - textArea.topPadding)
                else if (caret.y + caret.height > scroller.contentY + scroller.height)
                    scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                                 caret.y + caret.height + textArea.bottomPadding - scroller.height)
            }

            T.TextArea {
                id: textArea
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                text: root.text
                placeholderText: root.placeholder
                placeholderTextColor: root.tokens.ink30
                color: root.tokens.ink
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectionColor: Qt.rgba(1, 0.259, 0, 0.3)
                font: OstrelText.sans(15, 0)
                topPadding: 3
                bottomPadding: 3
                leftPadding: 0
                rightPadding: 0
                enabled: root.enabled
                focus: root.autofocus
                inputMethodHints: root.hints
                EnterKey.type: root.enterKeyType
                implicitHeight: contentHeight + topPadding + bottomPadding
                cursorDelegate: Rectangle { width: 1.5; color: "#FF4200"; visible: textArea.cursorVisible }
                onCursorRectangleChanged: scroller.follow(cursorRectangle)
                // Tab and Shift+Tab leave the field as they leave any other; the text takes no tab.
                Keys.onPressed: (event) => {
                    if (areaMenu.takeKey(event))
                        return
                    if (OstrelControls.leaveByTab(textArea, event.key, event.modifiers))
                        event.accepted = true
                }
                onTextChanged: {
                    if (text === root.text)
                        return
                    root.edited(text)
                    if (root.text !== text)
                        root.text = text
                }

                OstrelFieldMenu {
                    id: areaMenu
                    field: textArea
                }

                FontMetrics {
                    id: fontMetrics
                    font: textArea.font
                }

                Text {
                    visible: textArea.text.length === 0 && textArea.preeditText.length === 0
                    y: textArea.topPadding
                    width: textArea.width
                    wrapMode: Text.Wrap
                    text: textArea.placeholderText
                    textFormat: Text.PlainText
                    color: textArea.placeholderTextColor
                    font: textArea.font
                }
            }

            // The wheel scrolls the lines while there are more than show, and the page beyond.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: (wheel) => {
                    const lowest = Math.max(0, scroller.contentHeight - scroller.height)
                    const next = Math.max(0, Math.min(lowest, scroller.contentY - wheel.angleDelta.y / 120 * 3 * fontMetrics.lineSpacing))
                    wheel.accepted = next !== scroller.contentY
                    scroller.contentY = next
                }
            }
        }
    }
}
