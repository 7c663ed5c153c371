import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 420
    height: 860
    visible: true
    title: "Ostrel"
    color: "#F4F2EE"

    Text {
        anchors.centerIn: parent
        text: "Ostrel"
        textFormat: Text.PlainText
        font.pixelSize: 28
        color: "#111111"
    }
}
