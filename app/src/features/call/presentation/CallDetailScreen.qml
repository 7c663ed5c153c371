import QtQuick
import Ostrel.L10n
import Ostrel.Call

// "/call/calls/:callId": the person view of a recent call. Its rules live in CallPersonModel.
CallPersonScreen {
    id: root

    property var page
    property var app

    objectName: "callDetailScreen"
    vm: CallScreens.callDetailModel(page && page.arguments ? page.arguments.callId || "" : "", root)

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }
}
