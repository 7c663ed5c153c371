import QtQuick
import Ostrel.Ui

// A 32 by 32 square holding the phone, SIM or shield icon of an invoice.
Rectangle {
    id: root

    property string kind: "shield"
    property var tokens

    width: 32
    height: 32
    color: tokens.surface2

    OstrelIcon {
        anchors.centerIn: parent
        size: 16
        color: root.tokens.ink72
        name: root.kind === "phone" ? OstrelIconName.Phone : root.kind === "sim" ? OstrelIconName.Sim : OstrelIconName.Shield
    }
}
