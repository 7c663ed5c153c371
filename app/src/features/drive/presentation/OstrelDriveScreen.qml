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

            MouseArea {
                anchors.fill: parent
                onClicked: root.startCreate()
            }
        }
    }

    OstrelRefreshList {
        id: list

        objectName: "drive-volumes"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        refreshing: root.refreshing
        contentHeight: Math.max(height, card.height + 32)
        onRefreshRequested: {
            root.refreshing = true
            root.vm.refresh()
        }

        OstrelSpinner {
            objectName: "drive-volumes-loading"
            visible: root.vm.view === "loading"
            x: (list.width - width) / 2
            y: list.height / 2 - height
            width: 28
            height: 28
            color: root.tokens.accent
        }

        OstrelLabel {
            objectName: "drive-volumes-message"
            visible: root.vm.view === "error" || root.vm.view === "empty"
            x: 24
            width: list.width - 48
            y: list.height / 2 - height
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 14
            color: root.tokens.ink50
            text: root.vm.view === "error" ? root.vm.texts.loadError : root.vm.texts.empty
        }

        Rectangle {
            id: card

            visible: root.vm.view === "data"
            x: 16
            y: 8
            width: list.width - 32
            height: rows.implicitHeight
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline

            Column {
                id: rows

                width: parent.width

                Repeater {
                    model: root.vm.view === "data" ? root.vm.volumes : []

                    delegate: Item {
                        id: row

                        required property var modelData
                        required property int index

                        objectName: "drive-volume-" + modelData.id
                        width: rows.width
                        height: 64
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        Accessible.onPressAction: root.vm.open(modelData.id, modelData.name)

                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.vm.open(row.modelData.id, row.modelData.name)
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
                                    text: row.modelData.name
                                }

                                OstrelLabel {
                                    objectName: "drive-volume-usage-" + row.modelData.id
                                    width: parent.width
                                    mono: true
                                    size: 11
                                    elide: Text.ElideRight
                                    color: root.tokens.ink50
                                    text: row.modelData.usage
                                }
                            }

                            Item {
                                objectName: "drive-volume-delete-" + row.modelData.id
                                implicitWidth: 30
                                implicitHeight: 30
                                Accessible.role: Accessible.Button
                                Accessible.name: root.vm.texts.delete
                                Accessible.onPressAction: root.startDelete(row.modelData.id, row.modelData.name)

                                OstrelIcon {
                                    anchors.centerIn: parent
                                    name: OstrelIconName.X
                                    size: 14
                                    color: root.tokens.ink50
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: root.startDelete(row.modelData.id, row.modelData.name)
                                }
                            }

                            OstrelIcon {
                                name: OstrelIconName.ChevRight
                                size: 16
                                color: root.tokens.ink30
                            }
                        }

                        Rectangle {
                            visible: row.index < root.vm.volumes.length - 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: root.tokens.hairline
                        }
                    }
                }
            }
        }
    }
}
