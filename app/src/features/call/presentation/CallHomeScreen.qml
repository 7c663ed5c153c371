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

    // A segment picked by the keyboard: the new tab's segment bar takes the keyboard back.
    property bool segmentByKeys: false

    Connections {
        target: Texts
        function onChanged() { root.vm.retranslate() }
    }

    CallLiveRefresh {
        anchors.fill: parent
        keys: root.vm.liveKeys

        // Each tab is one list, built as it scrolls, under the home's top.
        Item {
            objectName: "call-home-list"
            anchors.fill: parent

            Loader {
                id: tab

                anchors.fill: parent
                sourceComponent: root.vm.segment === "contacts" ? contactsTab
                                 : root.vm.segment === "sms" ? smsTab
                                 : root.vm.segment === "voicemail" ? voicemailTab : callsTab
            }

            OstrelPullRefresh {
                anchors.fill: parent
                flickable: tab.item
                refreshing: root.vm.refreshing
                onRefreshRequested: root.vm.refresh()
            }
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
                takesFocus: root.segmentByKeys
                onSelected: (name, byKeys) => {
                    root.segmentByKeys = byKeys
                    root.vm.selectSegment(name)
                }
                onFocusTaken: root.segmentByKeys = false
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
        id: contactsTab

        CallContactsTab {
            vm: root.vm
            pageTop: homeTop
            shown: !root.vm.loadError.shown
        }
    }

    Component {
        id: callsTab

        CallRecentTab {
            vm: root.vm
            pageTop: homeTop
            shown: !root.vm.loadError.shown
        }
    }

    Component {
        id: smsTab

        CallSmsTab {
            vm: root.vm
            pageTop: homeTop
            shown: !root.vm.loadError.shown
        }
    }

    Component {
        id: voicemailTab

        CallVoicemailTab {
            vm: root.vm
            pageTop: homeTop
            shown: !root.vm.loadError.shown
        }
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
