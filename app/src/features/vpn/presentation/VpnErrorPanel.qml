import QtQuick
import Ostrel.Ui

// The engine's last error under the connect button, in friendly words with the technical text.
OstrelFriendlyError {
    property var vm: null

    objectName: "vpn-error"
    technicalText: vm ? vm.error : ""
}
