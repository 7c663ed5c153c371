import QtQuick
import Ostrel.L10n
import Ostrel.Call

// "/call/contacts/:contactId": the person view of a contact. Its rules live in CallPersonModel.
CallPersonScreen {
    id: root

    property var page
    property var app

    objectName: "callContactScreen"
    vm: CallScreens.contactModel(page && page.arguments ? page.arguments.contactId || "" : "", root)

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }
}
