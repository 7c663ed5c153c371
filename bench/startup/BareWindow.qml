import QtQuick
import QtQuick.Window

Window {
    width: 420
    height: 860
    visible: true
    color: "#F4F2EE"
    Text { anchors.centerIn: parent; text: "Bare"; textFormat: Text.PlainText; font.pixelSize: 28 }
}
