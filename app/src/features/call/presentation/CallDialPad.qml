import QtQuick
import Ostrel.Ui

// The twelve-key pad in four rows of three; "0" held gives "+".
Column {
    id: root

    property var keys: []
    property real keySize: 66
    signal key(string text)
    signal zeroHeld()

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    width: parent ? parent.width : 300

    Repeater {
        model: 4

        delegate: Row {
            id: line

            required property int index

            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            topPadding: 5
            bottomPadding: 5
            spacing: Math.max(12, (root.width - 3 * root.keySize) / 4)

            Repeater {
                model: root.keys.slice(line.index * 3, line.index * 3 + 3)

                delegate: Rectangle {
                    id: pad

                    required property var modelData

                    objectName: "call-key-" + modelData.key
                    width: root.keySize
                    height: root.keySize
                    radius: root.keySize / 2
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.key
                    Accessible.onPressAction: root.key(pad.modelData.key)

                    Column {
                        anchors.centerIn: parent

                        OstrelLabel {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: root.keySize * 0.36
                            weight: 500
                            text: pad.modelData.key
                        }

                        OstrelLabel {
                            visible: pad.modelData.letters.length > 0
                            anchors.horizontalCenter: parent.horizontalCenter
                            mono: true
                            size: 8.5
                            letter: 0.18
                            color: root.tokens.ink50
                            text: pad.modelData.letters
                        }
                    }

                    OstrelPressable {
                        id: padKey

                        anchors.fill: parent
                        onActivated: root.key(pad.modelData.key)

                        // The pointer's press and hold ("+" on 0); the keyboard acts through the pressable.
                        MouseArea {
                            anchors.fill: parent
                            onClicked: padKey.activated()
                            onPressAndHold: {
                                if (pad.modelData.key === "0")
                                    root.zeroHeld()
                                else
                                    root.key(pad.modelData.key)
                            }
                        }
                    }
                }
            }
        }
    }
}
