import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Vpn

// "/vpn/byo/<node id>": one own server with its details, rename and delete. Its rules live in
// VpnByoManageModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: null

    objectName: "byoManageScreen"

    onPageChanged: {
        if (!root.vm && root.page) {
            root.vm = VpnScreens.byoManageModel(String(root.page.arguments.nodeId), root)
            root.vm.pageItem = root
        }
    }

    Connections {
        target: Texts
        function onChanged() { if (root.vm) root.vm.retranslate() }
    }

    OstrelNavBar {
        id: bar
        width: parent.width
        showBack: true
        onBack: root.vm.back()
    }

    OstrelSpinner {
        visible: root.vm !== null && root.vm.view === "loading"
        anchors.centerIn: parent
        width: 22
        height: 22
    }

    Column {
        objectName: "byo-manage-message"
        visible: root.vm !== null && (root.vm.view === "error" || root.vm.view === "gone")
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        OstrelLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            size: 15
            color: root.tokens.ink72
            text: root.vm ? (root.vm.view === "error" ? root.vm.texts.errorNetwork : root.vm.texts.gone) : ""
        }
        OstrelBtn {
            width: parent.width
            label: root.vm ? (root.vm.view === "error" ? root.vm.texts.retry : root.vm.texts.backLabel) : ""
            action: function() { if (root.vm.view === "error") root.vm.retry(); else root.vm.back() }
        }
    }

    Flickable {
        visible: root.vm !== null && root.vm.view === "body"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body
            x: 20
            y: 8
            width: parent.width - 40
            spacing: 12

            OstrelLabel { size: 28; weight: 700; text: root.vm ? root.vm.texts.title : "" }
            OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 14; color: root.tokens.ink72; text: root.vm ? root.vm.texts.intro : "" }
            OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: root.vm ? root.vm.texts.nameLabel.toUpperCase() : "" }
            OstrelInput {
                objectName: "byo-name"
                width: parent.width
                text: root.vm ? root.vm.name : ""
                autocorrect: false
                error: root.vm ? root.vm.nameError : ""
                onEdited: (text) => root.vm.name = text
                onSubmitted: root.vm.save()
            }
            OstrelLabel {
                objectName: "byo-name-count"
                anchors.right: parent.right
                mono: true
                size: 10
                color: root.vm && root.vm.countOver ? root.tokens.danger : root.tokens.ink50
                text: root.vm ? root.vm.count : ""
            }
            OstrelBtn {
                objectName: "byo-save-name"
                width: parent.width
                label: root.vm ? root.vm.texts.saveName : ""
                disabled: root.vm === null || !root.vm.canSave
                action: function() { root.vm.save() }
            }

            OstrelLabel { mono: true; size: 10; color: root.tokens.ink50; text: root.vm ? root.vm.texts.details.toUpperCase() : "" }
            Rectangle {
                width: parent.width
                height: detailRows.implicitHeight + 2
                radius: 10
                color: root.tokens.surface
                border.color: root.tokens.hairline
                Column {
                    id: detailRows
                    x: 1
                    y: 1
                    width: parent.width - 2
                    Repeater {
                        model: root.vm ? root.vm.details : []
                        delegate: Item {
                            required property var modelData
                            width: detailRows.width
                            height: 44
                            OstrelLabel { x: 12; anchors.verticalCenter: parent.verticalCenter; size: 13; color: root.tokens.ink72; text: modelData.label }
                            OstrelLabel { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; mono: true; size: 12; text: modelData.value }
                            Rectangle { visible: !modelData.last; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: root.tokens.hairline }
                        }
                    }
                }
            }

            OstrelLabel { mono: true; size: 10; color: root.tokens.danger; text: root.vm ? root.vm.texts.dangerZone.toUpperCase() : "" }
            OstrelBtn {
                objectName: "byo-delete-server"
                visible: root.vm !== null && !root.vm.confirming
                width: parent.width
                variant: OstrelBtnVariant.Danger
                label: root.vm ? root.vm.texts.deleteServer : ""
                action: function() { root.vm.askDelete() }
            }
            Rectangle {
                objectName: "byo-delete-confirm"
                visible: root.vm !== null && root.vm.confirming
                width: parent.width
                height: visible ? confirmColumn.implicitHeight + 24 : 0
                radius: 10
                color: root.tokens.surface
                border.color: root.tokens.danger
                Column {
                    id: confirmColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 15; weight: 600; text: root.vm ? root.vm.texts.deleteTitle : "" }
                    OstrelLabel { width: parent.width; wrapMode: Text.Wrap; size: 13; color: root.tokens.ink72; text: root.vm ? root.vm.texts.deleteBody : "" }
                    Row {
                        spacing: 10
                        OstrelBtn {
                            objectName: "byo-delete-cancel"
                            fullWidth: false
                            size: OstrelBtnSize.Sm
                            variant: OstrelBtnVariant.Ghost
                            label: root.vm ? root.vm.texts.cancel : ""
                            action: function() { root.vm.cancelDelete() }
                        }
                        OstrelBtn {
                            objectName: "byo-delete-confirm-btn"
                            fullWidth: false
                            size: OstrelBtnSize.Sm
                            variant: OstrelBtnVariant.Danger
                            disabled: root.vm !== null && root.vm.busy
                            label: root.vm ? root.vm.texts["delete"] : ""
                            action: function() { root.vm.confirmDelete() }
                        }
                    }
                }
            }
        }
    }
}
