import QtQuick
import QtQuick.Templates as T
import Ostrel.Ui
import Ostrel.L10n

// The edits a desktop offers on a right-click in a text field (or the Menu key, Shift+F10),
// each enabled only when it applies; a hidden text is never cut or copied. Closing the menu
// gives the keyboard back to the field. Lies over the field: OstrelFieldMenu { field: textField }
MouseArea {
    id: area

    required property Item field
    property bool obscured: false

    readonly property OstrelTokens tokens: OstrelTheme.tokens
    readonly property bool hasSelection: area.field.selectedText.length > 0
    readonly property bool editable: area.field.enabled && !area.field.readOnly

    // The field's own keys come here first; true when the key opened the menu.
    function takeKey(event) {
        const asks = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
        if (!asks)
            return false
        event.accepted = true
        const caret = area.field.cursorRectangle
        menu.popup(area.field, caret.x, caret.y + caret.height)
        return true
    }

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    cursorShape: Qt.IBeamCursor
    onClicked: (mouse) => {
        area.field.forceActiveFocus(Qt.MouseFocusReason)
        menu.popup(area, mouse.x, mouse.y)
    }

    component Entry: T.MenuItem {
        id: entry

        implicitWidth: 172
        implicitHeight: 32
        leftPadding: 12
        rightPadding: 12
        opacity: entry.enabled ? 1 : 0.45

        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: OstrelTheme.tokens.ink
            font: OstrelText.sans(14, 0)
        }

        background: Rectangle {
            color: entry.highlighted ? Qt.rgba(1, 0.259, 0, 0.12) : "transparent"
        }
    }

    T.Menu {
        id: menu

        onClosed: area.field.forceActiveFocus(Qt.PopupFocusReason)

        implicitWidth: 180
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
        padding: 4

        contentItem: ListView {
            implicitHeight: contentHeight
            model: menu.contentModel
            interactive: false
            currentIndex: menu.currentIndex
        }

        background: Rectangle {
            color: area.tokens.surface
            border.width: 1
            border.color: area.tokens.hairline
        }

        Entry {
            objectName: "field-menu-cut"
            text: Texts.tr.t("common.cut")
            enabled: area.hasSelection && area.editable && !area.obscured
            onTriggered: area.field.cut()
        }
        Entry {
            objectName: "field-menu-copy"
            text: Texts.tr.t("common.copy")
            enabled: area.hasSelection && !area.obscured
            onTriggered: area.field.copy()
        }
        Entry {
            objectName: "field-menu-paste"
            text: Texts.tr.t("common.paste")
            enabled: area.editable && area.field.canPaste
            onTriggered: area.field.paste()
        }
        Entry {
            objectName: "field-menu-selectAll"
            text: Texts.tr.t("common.selectAll")
            enabled: area.field.length > 0 && area.field.selectedText.length < area.field.length
            onTriggered: area.field.selectAll()
        }
    }
}
