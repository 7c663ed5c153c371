import QtQuick
import Ostrel.Ui

// The flag badge of a plan or an owned eSIM: the anchor country's flag (its image, clipped to
// the badge's corners, else its emoji in the flag font), or a region pill ("EU", "GLOBAL") in ok.
//     EsimFlag { countries: ["GB"]; width: 30; height: 22; radius: 3 }
//     EsimFlag { fromEsim: true; countries: esim.countries; esimCountry: esim.country; esimRegion: esim.region }
Item {
    id: root

    property alias countries: model.countries
    property alias regional: model.regional
    property alias regionKey: model.regionKey
    property alias fallbackEmoji: model.fallbackEmoji
    property alias fromEsim: model.fromEsim
    property alias esimCountry: model.esimCountry
    property alias esimRegion: model.esimRegion
    property real radius: 0
    readonly property alias flag: model

    readonly property OstrelTokens tokens: OstrelTheme.tokens

    implicitWidth: 30
    implicitHeight: 22

    EsimFlagModel { id: model }

    Item {
        id: flagBox

        visible: !model.showPill
        anchors.fill: parent

        OstrelFlagImage {
            id: image
            anchors.fill: parent
            source: model.imageSource
            clipRadius: root.radius
            visible: loaded
        }

        OstrelEmoji {
            visible: !image.loaded
            anchors.fill: parent
            text: model.emoji
            pixelSize: 0.72 * root.height
            clipRadius: root.radius
        }

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.09)
        }
    }

    Rectangle {
        visible: model.showPill
        anchors.fill: parent
        radius: root.radius
        color: Qt.rgba(root.tokens.ok.r, root.tokens.ok.g, root.tokens.ok.b, 0.14)
        border.width: 1
        border.color: Qt.rgba(root.tokens.ok.r, root.tokens.ok.g, root.tokens.ok.b, 0.55)
        clip: true

        Text {
            x: 4
            width: parent.width - 8
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: model.pillText
            textFormat: Text.PlainText
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 4
            color: root.tokens.ok
            font: OstrelText.mono(model.pillFontSize(root.height), 0.12, 700)
        }
    }
}
