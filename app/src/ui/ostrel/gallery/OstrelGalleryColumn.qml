import QtQuick
import Ostrel.Ui

// One column of the gallery, in the token set around it.
Column {
    id: root

    property string section: "all"
    readonly property OstrelTokens tokens: OstrelTheme.tokens

    function shows(name) { return root.section === "all" || root.section === name }

    spacing: 0

    OstrelGallerySamples { id: samples }

    // --- frame ---
    Column {
        visible: root.shows("frame")
        width: root.width

        OstrelSectionHeader { text: "Nav bar" }
        OstrelNavBar { width: root.width; title: "Devices"; showBack: true }
        OstrelNavBar {
            width: root.width
            title: "Account"
            titleLeading: Component { OstrelDot {} }
            trailing: Component {
                OstrelIcon { name: OstrelIconName.Plus; size: 20; color: "#FF4200" }
            }
        }
        OstrelNavBar { width: root.width }
        OstrelSectionHeader { text: "Tab bar" }
        OstrelTabBar { width: root.width; current: OstrelTab.Settings; badged: [OstrelTab.Settings] }
        OstrelTabBar {
            width: root.width
            current: OstrelTab.Affiliate
            hidden: [OstrelTab.Vpn, OstrelTab.Esim, OstrelTab.Call]
        }
        OstrelHomeIndicator { width: root.width }
    }

    // --- controls ---
    Column {
        visible: root.shows("controls")
        width: root.width

        OstrelSectionHeader { text: "Buttons" }
        Column {
            x: 20
            width: root.width - 40
            spacing: 8

            Repeater {
                model: [
                    { v: OstrelBtnVariant.Primary, n: "Primary" }, { v: OstrelBtnVariant.Secondary, n: "Secondary" },
                    { v: OstrelBtnVariant.Ghost, n: "Ghost" }, { v: OstrelBtnVariant.Outline, n: "Outline" },
                    { v: OstrelBtnVariant.Danger, n: "Danger" }, { v: OstrelBtnVariant.Tonal, n: "Tonal" },
                    { v: OstrelBtnVariant.ApplePay, n: "Pay" }
                ]
                delegate: OstrelBtn {
                    required property var modelData
                    label: modelData.n
                    variant: modelData.v
                    size: OstrelBtnSize.Md
                    action: () => {}
                }
            }
            Row {
                spacing: 8
                OstrelBtn { label: "Large"; fullWidth: false; action: () => {} }
                OstrelBtn { label: "Medium"; size: OstrelBtnSize.Md; fullWidth: false; action: () => {} }
                OstrelBtn { label: "Small"; size: OstrelBtnSize.Sm; fullWidth: false; action: () => {} }
            }
            OstrelBtn {
                label: "Connect"
                tone: OstrelTone.Bold
                trailingIcon: OstrelIconName.Zap
                action: () => {}
            }
            OstrelBtn {
                label: "Copy link"
                variant: OstrelBtnVariant.Secondary
                leadingIcon: OstrelIconName.Copy
                trailingIcon: OstrelIconName.ChevRight
                action: () => {}
            }
            OstrelBtn { label: "Disabled (no action)" }
            OstrelBtn { label: "Disabled"; variant: OstrelBtnVariant.Outline; disabled: true; action: () => {} }
        }

        OstrelSectionHeader { text: "Inputs" }
        Column {
            x: 20
            width: root.width - 40
            spacing: 10

            OstrelInput { width: parent.width; label: "E-mail"; placeholder: "you@example.com" }
            OstrelInput { width: parent.width; label: "Amount"; text: "25"; suffix: "USD" }
            OstrelInput { width: parent.width; label: "Alias"; text: "shop@"; error: "That alias is taken." }
            OstrelInput { width: parent.width; label: "Master password"; text: "secret"; obscure: true; maxLines: 4 }
            OstrelInput { width: parent.width; label: "Disabled"; text: "read only"; enabled: false }
            OstrelInput {
                width: parent.width
                label: "Message"
                maxLines: 4
                text: "A reply that runs over more than one line, so the field grows."
                trailing: Component {
                    OstrelIcon { name: OstrelIconName.Send; size: 18; color: "#FF4200" }
                }
            }
        }

        OstrelSectionHeader { text: "Toggles" }
        Row {
            x: 20
            spacing: 16
            OstrelToggle { value: true; action: (v) => {}; semanticLabel: "On" }
            OstrelToggle { value: false; action: (v) => {}; semanticLabel: "Off" }
            OstrelToggle { value: true; semanticLabel: "Disabled on" }
            OstrelToggle { value: false; semanticLabel: "Disabled off" }
        }
    }

    // --- lists ---
    Column {
        visible: root.shows("lists")
        width: root.width

        OstrelSectionHeader { text: "Rows in a card" }
        OstrelCard {
            x: 20
            width: root.width - 40
            OstrelRow { icon: OstrelIconName.User; title: "Profile"; subtitle: "you@example.com"; action: () => {} }
            OstrelRow {
                icon: OstrelIconName.Lock
                title: "Kill switch"
                subtitle: "Block traffic while the tunnel is down, even when reconnecting after sleep"
                trailing: Component { OstrelToggle { value: true; action: (v) => {} } }
            }
            OstrelRow { icon: OstrelIconName.Globe; title: "Language"; value: "EN"; action: () => {} }
            OstrelRow {
                title: "Developer"
                last: true
                trailing: Component { OstrelChip { label: "dev"; chipColor: root.tokens.lime } }
            }
        }

        OstrelSectionHeader { text: "Chips, dots, country chips" }
        Row {
            x: 20
            spacing: 8
            OstrelChip { label: "active" }
            OstrelChip { label: "dev"; chipColor: root.tokens.lime }
            OstrelChip { label: "connected"; chipColor: root.tokens.ok; leading: Component { OstrelDot { color: root.tokens.ok } } }
            OstrelDot { anchors.verticalCenter: parent.verticalCenter; semanticLabel: "Unread" }
        }
        Item { width: 1; height: 10 }
        Row {
            x: 20
            spacing: 8
            OstrelCountryChip {
                selected: true
                EsimFlag { countries: ["GB"]; width: 20; height: 20; radius: 10; anchors.verticalCenter: parent.verticalCenter }
                OstrelLabel { text: "GB"; mono: true; size: 12; letter: 0.14; anchors.verticalCenter: parent.verticalCenter }
            }
            OstrelCountryChip {
                EsimFlag { countries: ["US"]; width: 20; height: 20; radius: 10; anchors.verticalCenter: parent.verticalCenter }
                OstrelLabel { text: "US"; mono: true; size: 12; letter: 0.14; anchors.verticalCenter: parent.verticalCenter }
            }
        }

        OstrelSectionHeader { text: "Swipe rows (closed, open)" }
        Repeater {
            model: 2
            delegate: OstrelSwipeRow {
                id: swipeRow
                required property int index
                width: root.width
                height: 56
                rowKey: "gallery.swipe." + index
                firstLabel: "Rename"
                secondLabel: "Delete"
                Component.onCompleted: if (index === 1) swipeRow.swipe.drag(-144)
                OstrelRow { title: "Home router"; subtitle: "wg · 10.7.0.2"; last: true }
            }
        }
    }

    // --- icons ---
    Column {
        visible: root.shows("icons")
        width: root.width

        OstrelSectionHeader { text: "Icons" }
        Grid {
            x: 20
            columns: 8
            spacing: 12

            Repeater {
                model: 40
                delegate: Column {
                    required property int index
                    spacing: 2
                    width: 34
                    OstrelIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: index
                        size: 24
                        color: root.tokens.ink
                    }
                    OstrelLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: String(index)
                        mono: true
                        size: 7
                        color: root.tokens.ink50
                    }
                }
            }
        }
    }

    // --- brand ---
    Column {
        visible: root.shows("brand")
        width: root.width

        OstrelSectionHeader { text: "Wordmark (editorial, technical, bold)" }
        Row {
            x: 20
            spacing: 24
            OstrelWordmark { tone: OstrelTone.Editorial }
            OstrelWordmark { tone: OstrelTone.Technical }
            OstrelWordmark { tone: OstrelTone.Bold }
        }
        OstrelSectionHeader { text: "Ribbon" }
        OstrelRibbon { x: 20 }
        OstrelSectionHeader { text: "Flag badges" }
        Row {
            x: 20
            spacing: 10
            EsimFlag { countries: ["GB"]; width: 30; height: 22; radius: 3 }
            EsimFlag { countries: ["GB-SCT"]; width: 30; height: 22; radius: 3 }
            EsimFlag { countries: ["PR"]; width: 30; height: 22; radius: 3 }
            EsimFlag { countries: ["JP"]; width: 22; height: 22; radius: 11 }
            EsimFlag { countries: ["FR", "DE"]; width: 40; height: 20; radius: 2 }
            EsimFlag { countries: ["FR", "JP"]; width: 52; height: 20; radius: 2 }
            EsimFlag { countries: ["DE"]; regional: true; width: 40; height: 40; radius: 3 }
        }
    }

    // --- feedback ---
    Column {
        visible: root.shows("feedback")
        width: root.width
        spacing: 0

        OstrelSectionHeader { text: "Toasts" }
        Column {
            x: 20
            width: root.width - 40
            spacing: 16
            OstrelToast { width: parent.width; message: "Link copied" }
            OstrelToast {
                width: parent.width
                kind: OstrelToastKind.Success
                message: "Device renamed"
                actionLabel: "Undo"
                hasOnAction: true
            }
            OstrelToast {
                width: parent.width
                kind: OstrelToastKind.Error
                message: "Couldn't reach the server. Try again or pick another location."
                actionLabel: "ostrel.example/help"
                hasOnAction: true
            }
        }

        OstrelSectionHeader { text: "Dialog" }
        Rectangle {
            x: 20
            width: root.width - 40
            height: dialogBody.implicitHeight
            color: root.tokens.surface
            border.width: 1
            border.color: root.tokens.hairline
            OstrelDialog {
                id: dialogBody
                anchors.fill: parent
                title: "Sign this device out?"
                message: "It will need a new sign-in link to use the account again."
                OstrelDialogAction { label: "Cancel"; action: () => {} }
                OstrelDialogAction { label: "Sign out"; destructive: true; action: () => {} }
            }
        }

        OstrelSectionHeader { text: "Friendly error (closed, open)" }
        Column {
            x: 20
            width: root.width - 40
            spacing: 12
            OstrelFriendlyError { width: parent.width; model: samples.notFound }
            OstrelFriendlyError { width: parent.width; model: samples.notFoundOpen }
            OstrelFriendlyError { width: parent.width; technicalText: "connect_probe_failed: the internet isn't reachable through this server" }
        }

        OstrelSectionHeader { text: "Retry view (loading, reconnecting, region)" }
        Row {
            x: 20
            spacing: 0
            Repeater {
                model: [samples.loading, samples.reconnecting, samples.region]
                delegate: Rectangle {
                    required property var modelData
                    width: (root.width - 40) / 3
                    height: 150
                    color: "transparent"
                    border.width: 1
                    border.color: root.tokens.hairline
                    OstrelAsyncRetry {
                        anchors.fill: parent
                        model: parent.modelData
                    }
                }
            }
        }
    }

    // --- graph ---
    Column {
        visible: root.shows("graph")
        width: root.width

        OstrelSectionHeader { text: "Network graph (connected, down)" }
        OstrelNetworkGraph {
            x: 20
            width: root.width - 40
            height: 160
            connected: true
            frozenTime: 0.4
            down: {
                const s = []
                for (let i = 0; i < 40; ++i)
                    s.push(420000 + 260000 * Math.sin(i / 4) + 90000 * Math.sin(i * 1.7))
                return s
            }
            up: {
                const s = []
                for (let i = 0; i < 40; ++i)
                    s.push(90000 + 60000 * Math.cos(i / 3))
                return s
            }
        }
        Item { width: 1; height: 12 }
        OstrelNetworkGraph {
            x: 20
            width: root.width - 40
            height: 160
            connected: false
            frozenTime: 0.4
            down: new Array(40).fill(0)
            up: new Array(40).fill(0)
        }
        Item { width: 1; height: 12 }
    }
}
