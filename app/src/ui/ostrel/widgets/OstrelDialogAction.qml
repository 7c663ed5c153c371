import QtQuick
import Ostrel.Ui

// A dialog button: small, never full width; danger when destructive, else primary or ghost.
OstrelBtn {
    property bool primary: false
    property bool destructive: false

    size: OstrelBtnSize.Sm
    tone: OstrelTone.Technical
    fullWidth: false
    variant: OstrelDialogs.actionVariant(primary, destructive)
}
