import QtQuick
import Ostrel.Ui

// The calls tab of the home: the recent calls, built as they scroll into view.
CallHomeList {
    id: root

    objectName: "call-tab-calls"

    tabTop: Column {
        CallEmptyState {
            visible: root.vm.calls.loaded && root.count === 0
            text: root.vm.calls.empty
        }
    }

    delegate: CallRecentRow {
        id: call

        required row

        x: root.inset
        width: root.inner
        onTapped: root.vm.openCall(call.row.id)
    }
}
