import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Drive

// One cloud volume, one folder at a time: upload, download, share, delete. Its rules live in
// DriveFilesModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null
    property bool refreshing: false

    objectName: "driveFilesScreen"

    onPageChanged: {
        if (!root.vm && root.page) {
            root.vm = DriveScreens.filesModel(Number(root.page.arguments.id), root.page.arguments.name, root)
            root.vm.setToastContext(root)
        }
    }

    function startDelete(id, name) {
        OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.delete, root.vm.texts.deleteBody,
                              { title: root.vm.deleteTitle(name), destructive: true },
                              function(confirmed) { if (confirmed) root.vm.remove(id, name) })
    }

    Component { id: shareDialog; DriveShareDialog {} }

    OstrelFileDialog {
        id: picker
        objectName: "driveUploadPicker"
        fileMode: FileDialog.OpenFile
        onAccepted: root.vm.uploadPicked(selectedFile)
    }

    // This build's share sheet: a save dialog for the downloaded file.
    OstrelFileDialog {
        id: saver
        objectName: "driveSaveDialog"
        fileMode: FileDialog.SaveFile
        onAccepted: root.vm.offerSaved(selectedFile)
        onRejected: root.vm.offerDismissed()
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
        function onPickRequested() { picker.open() }
        function onOfferRequested(suggestedFile) {
            saver.openWith(suggestedFile.toString())
        }
        function onShareReady(title, link) {
            OstrelDialogs.show(root, shareDialog, { title: title, link: link, texts: root.vm.texts }, function(copied) {
                if (typeof copied === "string" && copied.length > 0)
                    root.vm.copyLink(copied)
            })
        }
    }

    Keys.onBackPressed: (event) => {
        event.accepted = true
        if (root.vm)
            root.vm.back()
    }

    Loader {
        anchors.fill: parent
        active: root.vm !== null
        sourceComponent: body
    }

    Component {
        id: body

        Item {
            OstrelNavBar {
                id: bar

                width: parent.width
                showBack: true
                onBack: root.vm.back()
            }

            RowLayout {
                id: header

                anchors.top: bar.bottom
                x: 16
                width: parent.width - 32
                height: 48

                OstrelLabel {
                    objectName: "drive-files-title"
                    Layout.fillWidth: true
                    size: 28
                    weight: 700
                    elide: Text.ElideRight
                    text: root.vm.title
                }

                Rectangle {
                    objectName: "drive-upload"
                    visible: root.vm.uploadAllowed
                    implicitWidth: uploadRow.implicitWidth + 20
                    implicitHeight: 32
                    color: root.tokens.surface
                    border.width: 1
                    border.color: root.tokens.hairline
                    Accessible.role: Accessible.Button
                    Accessible.name: root.vm.texts.upload
                    Accessible.onPressAction: root.vm.upload()

                    Row {
                        id: uploadRow

                        anchors.centerIn: parent
                        spacing: 6

                        OstrelSpinner {
                            visible: root.vm.uploading
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            color: root.tokens.accent
                        }

                        OstrelIcon {
                            visible: !root.vm.uploading
                            anchors.verticalCenter: parent.verticalCenter
                            name: OstrelIconName.Plus
                            size: 14
                            color: root.tokens.accent
                        }

                        OstrelLabel {
                            visible: !root.vm.uploading
                            anchors.verticalCenter: parent.verticalCenter
                            size: 13
                            weight: 600
                            text: root.vm.texts.upload
                        }
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        onActivated: root.vm.upload()
                    }
                }
            }

            Flickable {
                id: crumbLine

                objectName: "drive-breadcrumb"
                visible: !root.vm.atRoot
                anchors.top: header.bottom
                x: 16
                width: parent.width - 32
                height: visible ? 32 : 0
                contentWidth: Math.max(width, crumbs.implicitWidth)
                contentX: Math.max(0, contentWidth - width)
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: crumbs

                    height: parent.height
                    spacing: 6

                    Repeater {
                        model: root.vm.crumbs

                        delegate: Row {
                            id: crumb

                            required property var modelData
                            required property int index

                            height: crumbs.height
                            spacing: 6

                            OstrelIcon {
                                visible: crumb.index > 0
                                anchors.verticalCenter: parent.verticalCenter
                                name: OstrelIconName.ChevRight
                                size: 12
                                color: root.tokens.ink30
                            }

                            OstrelLabel {
                                objectName: "drive-crumb-" + crumb.index
                                anchors.verticalCenter: parent.verticalCenter
                                mono: true
                                size: 12
                                color: crumb.modelData.last ? root.tokens.ink : root.tokens.accent
                                text: crumb.modelData.label

                                OstrelPressable {
                                    pressable: !crumb.modelData.last
                                    anchors.fill: parent
                                    anchors.margins: -6
                                    onActivated: root.vm.goTo(crumb.modelData.path)
                                }
                            }
                        }
                    }
                }
            }

            ListView {
                id: list

                objectName: "drive-files"
                anchors.top: crumbLine.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                topMargin: 8
                bottomMargin: 24
                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                model: root.vm.view === "data" ? root.vm.rows : null

                delegate: Rectangle {
                    id: entry

                    required property bool folder
                    required property var fileId
                    required property string name
                    required property string meta
                    required property string label
                    required property string tone
                    required property bool downloadable
                    required property bool downloading
                    required property bool shareShown
                    required property bool removeShown
                    required property bool last
                    required property int index

                    objectName: entry.folder ? "drive-folder-" + entry.name : "drive-file-" + entry.fileId
                    x: 16
                    width: list.width - 32
                    height: entry.folder ? 56 : Math.max(60, info.implicitHeight + 24)
                    color: root.tokens.surface
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.name
                    Accessible.onPressAction: entry.tap()

                    function tap() {
                        if (entry.folder)
                            root.vm.openFolder(entry.name)
                        else
                            root.vm.tapFile(entry.fileId)
                    }

                    OstrelPressable {
                        anchors.fill: parent
                        ringOutset: 0
                        pressable: entry.folder || !root.vm.downloading
                        onActivated: entry.tap()
                    }

                    RowLayout {
                        x: 14
                        width: parent.width - 24
                        height: parent.height
                        spacing: entry.folder ? 12 : 10

                        // A folder: a tab over a body, in the accent colour.
                        Item {
                            visible: entry.folder
                            implicitWidth: 20
                            implicitHeight: 16

                            Rectangle { x: 0; y: 0; width: 9; height: 4; radius: 1; color: root.tokens.accent }
                            Rectangle { x: 0; y: 3; width: 20; height: 13; radius: 2; color: root.tokens.accent }
                        }

                        Column {
                            id: info

                            Layout.fillWidth: true
                            spacing: 3

                            OstrelLabel {
                                width: parent.width
                                size: 15
                                weight: 600
                                elide: Text.ElideRight
                                text: entry.name
                            }

                            OstrelLabel {
                                visible: entry.folder
                                mono: true
                                size: 11
                                color: root.tokens.ink50
                                text: root.vm.texts.folder
                            }

                            Flow {
                                visible: !entry.folder
                                width: parent.width
                                spacing: 0

                                OstrelLabel {
                                    width: Math.min(implicitWidth, parent.width)
                                    mono: true
                                    size: 11
                                    elide: Text.ElideRight
                                    color: root.tokens.ink50
                                    text: entry.meta + (entry.label.length > 0 ? " · " : "")
                                }

                                OstrelLabel {
                                    objectName: entry.folder ? "" : "drive-file-label-" + entry.fileId
                                    visible: entry.label.length > 0
                                    width: Math.min(implicitWidth, parent.width)
                                    elide: Text.ElideRight
                                    mono: true
                                    size: 11
                                    color: entry.tone === "danger" ? root.tokens.danger
                                           : entry.tone === "accent" ? root.tokens.accent : root.tokens.ink50
                                    text: entry.label
                                }
                            }
                        }

                        Item {
                            objectName: entry.folder ? "" : "drive-file-share-" + entry.fileId
                            visible: entry.shareShown
                            implicitWidth: 30
                            implicitHeight: 30

                            OstrelIcon {
                                anchors.centerIn: parent
                                name: OstrelIconName.Share
                                size: 15
                                color: root.tokens.ink50
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                pressable: !root.vm.downloading
                                iconOnly: true
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.share
                                Accessible.onPressAction: root.vm.share(entry.fileId)
                                onActivated: root.vm.share(entry.fileId)
                            }
                        }

                        Item {
                            objectName: entry.folder ? "" : "drive-file-delete-" + entry.fileId
                            visible: entry.removeShown
                            implicitWidth: 30
                            implicitHeight: 30

                            OstrelIcon {
                                anchors.centerIn: parent
                                name: OstrelIconName.X
                                size: 14
                                color: root.tokens.ink50
                            }

                            OstrelPressable {
                                anchors.fill: parent
                                pressable: !root.vm.downloading
                                iconOnly: true
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.delete
                                Accessible.onPressAction: if (!root.vm.downloading) root.startDelete(entry.fileId, entry.name)
                                onActivated: root.startDelete(entry.fileId, entry.name)
                            }
                        }

                        OstrelSpinner {
                            visible: entry.downloading
                            implicitWidth: 16
                            implicitHeight: 16
                            color: root.tokens.accent
                        }

                        OstrelIcon {
                            visible: !entry.downloading
                            name: OstrelIconName.ChevRight
                            size: 16
                            color: entry.folder || !entry.downloadable ? root.tokens.ink30 : root.tokens.accent
                        }
                    }

                    // The card's edges: its sides on every row, its top on the first, and a
                    // hairline under every row (the card's bottom under the last).
                    Rectangle { width: 1; height: parent.height; color: root.tokens.hairline }
                    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: root.tokens.hairline }
                    Rectangle { visible: entry.index === 0; width: parent.width; height: 1; color: root.tokens.hairline }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
                }
            }

            OstrelPullRefresh {
                anchors.fill: list
                flickable: list
                refreshing: root.refreshing
                onRefreshRequested: {
                    root.refreshing = true
                    root.vm.refresh()
                }
            }

            OstrelSpinner {
                objectName: "drive-files-loading"
                visible: root.vm.view === "loading"
                x: (list.width - width) / 2
                y: list.y + list.height / 2 - height
                width: 28
                height: 28
                color: root.tokens.accent
            }

            OstrelLabel {
                objectName: "drive-files-message"
                visible: root.vm.view === "error" || root.vm.view === "empty"
                x: 24
                width: list.width - 48
                y: list.y + list.height / 2 - height
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: 14
                color: root.tokens.ink50
                text: root.vm.view === "error" ? root.vm.texts.loadError : root.vm.emptyText
            }
        }
    }
}
