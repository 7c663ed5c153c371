import QtQuick
import Ostrel.Ui
import Ostrel.Drive

// "/drive": the transfer screen for an account whose roster allows it, the cloud volumes
// otherwise. The choice lives in DriveEntryModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: DriveScreens.entryModel(root)

    objectName: "driveEntry"

    OstrelSpinner {
        objectName: "drive-entry-loading"
        visible: root.vm.view === "loading"
        anchors.centerIn: parent
        width: 28
        height: 28
        color: root.tokens.accent
    }

    Loader {
        id: shown

        objectName: "drive-entry-page"
        anchors.fill: parent
        // `source` alone decides: an `active` beside it turned on before `source` turned to the
        // transfer page, and the volumes page was made for nothing.
        source: root.vm.view === "p2p" ? DriveScreens.p2pPage() : root.vm.view === "volumes" ? DriveScreens.volumesPage() : ""
        onLoaded: {
            item.page = root.page
            item.app = root.app
        }
    }
}
