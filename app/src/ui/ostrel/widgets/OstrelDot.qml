import QtQuick
import Ostrel.Ui

// The unread dot: 8 across, in danger.
Rectangle {
    property string semanticLabel

    width: 8
    height: 8
    radius: 4
    color: OstrelTheme.tokens.danger
    Accessible.role: Accessible.Indicator
    Accessible.name: semanticLabel
    Accessible.ignored: semanticLabel.length === 0
}
