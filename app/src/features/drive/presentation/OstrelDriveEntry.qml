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
        active: root.vm.view !== "loading"
        source: root.vm.view === "p2p" ? DriveScreens.p2pPage() : DriveScreens.volumesPage()
        onLoaded: {
            item.page = root.page
            item.app = root.app
        }
    }
}
