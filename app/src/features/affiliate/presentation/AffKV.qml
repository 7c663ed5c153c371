import QtQuick
import Ostrel.Ui

// A key on the left, its value on the right.
Item {
    id: root

    property string key
    property string value
    property bool strong: false
    property bool mono: true
    // Mono values are ok-coloured when strong; sans values are ink unless the caller says.
    property color valueColor: root.mono && root.strong ? OstrelTheme.tokens.ok : OstrelTheme.tokens.ink

    width: parent ? parent.width : 0
    height: Math.max(22, valueText.implicitHeight)

    OstrelLabel {
        id: keyText

        anchors.verticalCenter: parent.verticalCenter
        size: 13
        weight: root.strong ? 600 : 400
        color: root.strong ? OstrelTheme.tokens.ink : OstrelTheme.tokens.ink72
        text: root.key
    }

    OstrelLabel {
        id: valueText

        objectName: root.objectName.length > 0 ? root.objectName + "-value" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - keyText.implicitWidth - 12)
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        mono: root.mono
        size: 13
        weight: root.strong ? 600 : 400
        color: root.valueColor
        text: root.value
    }
}
