import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Drive

// The cloud volumes: usage, create, delete, open. Its rules live in DriveVolumesModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: DriveScreens.volumesModel(root)
    property bool refreshing: false

    objectName: "driveScreen"

    Component.onCompleted: root.vm.setToastContext(root)

    function startCreate() {
        const form = root.vm.createForm(root)
        OstrelDialogs.show(root, createDialog, { form: form }, function(accepted) {
            if (accepted === true)
                root.vm.create(form)
            form.destroy()
        })
    }

    function startDelete(id, name) {
        OstrelDialogs.confirm(root, root.vm.texts.cancel, root.vm.texts.delete, root.vm.texts.deleteBody,
                              { title: root.vm.deleteTitle(name), destructive: true },
                              function(confirmed) { if (confirmed) root.vm.remove(id, name) })
    }

    Component { id: createDialog; DriveCreateVolumeDialog {} }

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    Connections {
        target: root.vm
        function onRefreshFinished() { root.refreshing = false }
    }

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
            Layout.fillWidth: true
            size: 28
            weight: 700
            text: root.vm.texts.title
        }

        Rectangle {
            objectName: "drive-new-volume"
            implicitWidth: newRow.implicitWidth + 20
            implicitHeight: 32
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline
            Accessible.role: Accessible.Button
            Accessible.name: root.vm.texts.newVolume
            Accessible.onPressAction: root.startCreate()

            Row {
                id: newRow

                anchors.centerIn: parent
                spacing: 6

                OstrelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: OstrelIconName.Plus
                    size: 14
                    color: root.tokens.accent
                }

                OstrelLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 13
                    weight: 600
                    text: root.vm.texts.newVolume
                }
            }

            OstrelPressable {
                anchors.fill: parent
                onActivated: root.startCreate()
            }
        }
    }

    ListView {
        id: list

        objectName: "drive-volumes"
        anchors.top: header.bottom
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
            id: row

            required property var volumeId
            required property string name
            required property string usage
            required property bool last
            required property int index

            objectName: "drive-volume-" + row.volumeId
            x: 16
            width: list.width - 32
            height: 64
            color: root.tokens.surface
            Accessible.role: Accessible.Button
            Accessible.name: row.name
            Accessible.onPressAction: root.vm.open(row.volumeId, row.name)

            OstrelPressable {
                anchors.fill: parent
                ringOutset: 0
                onActivated: root.vm.open(row.volumeId, row.name)
            }

            RowLayout {
                x: 14
                width: parent.width - 24
                height: parent.height
                spacing: 12

                OstrelIcon {
                    name: OstrelIconName.Shield
                    size: 20
                    color: root.tokens.accent
                }

                Column {
                    Layout.fillWidth: true
                    spacing: 4

                    OstrelLabel {
                        width: parent.width
                        size: 15
                        weight: 600
                        elide: Text.ElideRight
                        text: row.name
                    }

                    OstrelLabel {
                        objectName: "drive-volume-usage-" + row.volumeId
                        width: parent.width
                        mono: true
                        size: 11
                        elide: Text.ElideRight
                        color: root.tokens.ink50
                        text: row.usage
                    }
                }

                Item {
                    objectName: "drive-volume-delete-" + row.volumeId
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
                        iconOnly: true
                        Accessible.role: Accessible.Button
                        Accessible.name: root.vm.texts.delete
                        Accessible.onPressAction: root.startDelete(row.volumeId, row.name)
                        onActivated: root.startDelete(row.volumeId, row.name)
                    }
                }

                OstrelIcon {
                    name: OstrelIconName.ChevRight
                    size: 16
                    color: root.tokens.ink30
                }
            }

            // The card's edges: its sides on every row, its top on the first, and a hairline
            // under every row (the card's bottom under the last).
            Rectangle { width: 1; height: parent.height; color: root.tokens.hairline }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: root.tokens.hairline }
            Rectangle { visible: row.index === 0; width: parent.width; height: 1; color: root.tokens.hairline }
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
        objectName: "drive-volumes-loading"
        visible: root.vm.view === "loading"
        x: (list.width - width) / 2
        y: list.y + list.height / 2 - height
        width: 28
        height: 28
        color: root.tokens.accent
    }

    OstrelLabel {
        objectName: "drive-volumes-message"
        visible: root.vm.view === "error" || root.vm.view === "empty"
        x: 24
        width: list.width - 48
        y: list.y + list.height / 2 - height
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        size: 14
        color: root.tokens.ink50
        text: root.vm.view === "error" ? root.vm.texts.loadError : root.vm.texts.empty
    }
}
