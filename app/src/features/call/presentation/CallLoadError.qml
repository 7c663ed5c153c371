import QtQuick
import Ostrel.Ui

// A failed first load: a plain text (region, not available, offline) or the friendly error
// panel, with the retry button when the view allows one. `view` comes from the view model.
Column {
    id: root

    property var view: ({})
    property string retryLabel
    signal retry()

    width: parent ? parent.width : implicitWidth
    spacing: 8

    CallEmptyState {
        objectName: "call-load-error-text"
        visible: !root.view.panel
        text: root.view.text || ""
    }

    OstrelFriendlyError {
        visible: !!root.view.panel
        width: parent.width
        technicalText: root.view.technical || ""
        kind: root.view.kind === undefined ? -1 : root.view.kind
    }

    OstrelBtn {
        objectName: "call-load-error-retry"
        visible: !!root.view.retry
        label: root.retryLabel
        variant: OstrelBtnVariant.Secondary
        size: OstrelBtnSize.Lg
        action: () => root.retry()
    }
}
