import QtQuick
import Ostrel.Ui
import Ostrel.L10n
import Ostrel.Call
import "qrc:/ostrel/offline"

// "/call": the number in use, the segments and the selected tab. Its rules live in CallHomeModel.
OstrelScaffold {
    id: root

    property var page
    property var app
    property var vm: CallScreens.homeModel(page && page.arguments ? page.arguments.segment || "" : "", root)

    objectName: "callHomeScreen"

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    CallLiveRefresh {
        anchors.fill: parent
        keys: root.vm.liveKeys

        // The contacts are one list built as it scrolls; the other tabs scroll as one column.
        Loader {
            anchors.fill: parent
            sourceComponent: root.vm.segment === "contacts" ? contactsPage : columnPage
        }
    }

    // The top of every tab: the title, the offline note, the number card, the segments and the
    // load error.
    Component {
        id: homeTop

        Column {
            spacing: 12

            OstrelLabel {
                objectName: "call-title"
                size: 32
                weight: 700
                text: root.vm.texts.title
            }

            OfflineSnapshotBanner {
                banner: root.vm.banner
                inkColor: root.tokens.ink
                bottomMargin: 0
            }

            CallNumberCard {
                card: root.vm.card
                onTapped: root.vm.openNumbers()
            }

            CallSegments {
                segments: root.vm.segments
                onSelected: name => root.vm.selectSegment(name)
            }

            CallLoadError {
                objectName: "call-home-error"
                visible: root.vm.loadError.shown
                view: root.vm.loadError
                retryLabel: root.vm.texts.retry
                onRetry: root.vm.retry()
            }
        }
    }

    Component {
        id: columnPage

        OstrelRefreshList {
            objectName: "call-home-list"
            contentHeight: Math.max(column.implicitHeight + 96, height + 1)
            refreshing: root.vm.refreshing
            onRefreshRequested: root.vm.refresh()

            Column {
                id: column

                x: 16
                y: 12
                width: parent.width - 32
                spacing: 12

                Loader {
                    width: parent.width
                    sourceComponent: homeTop
                }

                Loader {
                    width: parent.width
                    visible: !root.vm.loadError.shown
                    sourceComponent: root.vm.segment === "sms" ? smsTab
                                     : root.vm.segment === "voicemail" ? voicemailTab : callsTab
                }
            }
        }
    }

    Component {
        id: contactsPage

        Item {
            objectName: "call-home-list"

            CallContactsTab {
                id: contacts

                anchors.fill: parent
                vm: root.vm
                pageTop: homeTop
                shown: !root.vm.loadError.shown
            }

            OstrelPullRefresh {
                anchors.fill: parent
                flickable: contacts
                refreshing: root.vm.refreshing
                onRefreshRequested: root.vm.refresh()
            }
        }
    }

    Component {
        id: callsTab

        Column {
            objectName: "call-tab-calls"
            width: parent ? parent.width : 0

            CallEmptyState {
                visible: root.vm.calls.loaded && root.vm.calls.rows.length === 0
                text: root.vm.calls.empty
            }

            Repeater {
                model: root.vm.calls.rows

                delegate: CallRecentRow {
                    required property var modelData
                    row: modelData
                    onTapped: root.vm.openCall(modelData.id)
                }
            }
        }
    }

    Component {
        id: smsTab

        CallSmsTab { vm: root.vm }
    }

    Component {
        id: voicemailTab

        CallVoicemailTab { vm: root.vm }
    }

    OstrelToastAvoid {
        visible: root.vm.keypadShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56

        CallKeypadFab {
            label: root.vm.texts.openKeypad
            onTapped: root.vm.openKeypad()
        }
    }
}
