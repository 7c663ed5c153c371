import QtQuick
import Ostrel.Ui

// "↑ 12 KB · ↓ 1.0 MB" in the upload and download colours.
Row {
    id: root

    property string upText
    property string downText
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    clip: true
    OstrelLabel { mono: true; size: 9; color: "#FF4200"; text: root.upText }
    OstrelLabel { mono: true; size: 9; color: root.tokens.hairline; text: " · " }
    OstrelLabel { mono: true; size: 9; color: root.tokens.ok; text: root.downText }
}
