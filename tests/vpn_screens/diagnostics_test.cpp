// The developer diagnostics: the live card's probe cycle and log rule, the core probe, the
// panels' redacted rows and copies, the report panels, the log panel of the diagnostics page,
// the share-link converter and the quick-link screen.
#include "vpn_screens_test_support.h"

#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/application/xray_share_link.h"
#include "features/vpn/presentation/vpn_diagnostics_models.h"
#include "features/vpn/presentation/vpn_log_panel_model.h"
#include "features/vpn/presentation/vpn_screens.h"
#include "qml_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::test;

namespace {

// The id is longer than 24 characters and has different ends, so its redacted form "1111…5555" can
// be told from the full id. The fragment gives the label "US".
const QString kLink = QStringLiteral("vless://11111111-2222-3333-4444-555555555555@127.0.0.1:443?security=tls#US");

VpnProbeStep ok(const QString &value) { return {true, value, std::nullopt}; }

// Builds a probe result in which DNS and the direct address always succeed. The egress text "FAIL"
// stands for a failed egress step, and connectivity can fail separately, so a test can change one
// input of the log rule at a time.
VpnSystemProbeReport report(const QString &egress, bool connectivity = true)
{
    VpnSystemProbeReport r;
    r.dns = ok(QStringLiteral("1.2.3.4"));
    r.directIp = ok(QStringLiteral("200"));
    r.connectivity = connectivity ? ok(QStringLiteral("204 12ms")) : VpnProbeStep::failed(QStringLiteral("timeout"));
    r.egressIp = egress == QLatin1String("FAIL") ? VpnProbeStep::failed(QStringLiteral("no ip= line")) : ok(egress);
    return r;
}

// Replaces the system probe with a queue of scripted answers. Each probe takes the next one, so
// the order of the script calls is the order in which the card sees the results.
class DiagnosticsTest : public VpnScreensTest {
protected:
    void script(VpnSystemProbeReport next)
    {
        // The report lives in the closure, not in the coroutine's frame. The body reads it without
        // a co_await before, so it is copied out while the closure is still there.
        probes->append([next]() -> QCoro::Task<VpnSystemProbeReport> { co_return next; });
    }
    void scriptFailure()
    {
        // This body has no co_ keyword, so it is an ordinary function and throws at the call,
        // before a task exists. The card must handle that as well as a task that fails.
        probes->append([]() -> QCoro::Task<VpnSystemProbeReport> { throw std::runtime_error("resolver gone"); });
    }
    QStringList logLines() { return container->read(vpnLogProvider)->lines(); }
    // Connecting ends before the stage has reached the listeners, so the wait for "connected" is
    // needed too. Log counts taken afterwards include the lines that connecting wrote.
    void connectTunnel()
    {
        waitOrThrow(engine()->connectByUri(kLink, QStringLiteral("US")));
        ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    }
    // Walks the visual tree and counts the root as well. Items that exist but are not visible
    // count too, which is what a test of how many rows were built needs.
    static int itemsNamed(QQuickItem *root, const QString &prefix)
    {
        int count = root->objectName().startsWith(prefix) ? 1 : 0;
        for (QQuickItem *child : root->childItems())
            count += itemsNamed(child, prefix);
        return count;
    }
    // A tap at the middle of `item`, as a finger gives it.
    static void click(QmlHarness &harness, QQuickItem *item)
    {
        ASSERT_TRUE(item);
        // The item's centre is mapped to scene coordinates because the click goes to the window.
        // An item scrolled out of view would not be hit.
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Joins a toast's text, kind and duration into one string such as "Access token
    // copied|success|1000", so a single comparison covers the three.
    static QStringList toastsOf(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const auto &args : spy)
            texts.append(args.at(0).toString() + u'|' + args.at(1).toString() + u'|' + args.at(2).toString());
        return texts;
    }
};

// The log rule compares each egress address with the last one that was logged. The five reports
// cover a first address, the same one, a new one and two failures in a row.
TEST_F(DiagnosticsTest, TheLiveCardIsOffWhileDisconnectedAndLogsOnlyWhatChanged)
{
    VpnLiveDiagModel card(*container, VpnLiveDiagModel::Place::diagnostics);
    EXPECT_FALSE(card.connected());
    EXPECT_EQ(card.probeText(), "OFF");
    EXPECT_EQ(card.publicIp(), "\u2014");
    EXPECT_EQ(card.hevPackets(), "0/0");
    EXPECT_TRUE(logLines().isEmpty());

    // Connecting probes at once; the same address again writes nothing more.
    script(report(QStringLiteral("203.0.113.7")));
    script(report(QStringLiteral("203.0.113.7"), false));
    script(report(QStringLiteral("198.51.100.2")));
    script(report(QStringLiteral("FAIL")));
    script(report(QStringLiteral("FAIL")));
    connectTunnel();
    ASSERT_TRUE(settleUntil([&] { return card.publicIp() == "203.0.113.7"; }));
    EXPECT_EQ(card.probeText(), "204 12ms");
    const int first = int(logLines().size());
    // Connecting may write lines of its own, so the exact number is left open and the later checks
    // count from here.
    EXPECT_GE(first, 1);

    // 10000 ms is the card's probe interval; one advance uses one scripted report.
    clock->advance(10000);
    ASSERT_TRUE(settleUntil([&] { return card.probeText() == "optional miss"; }));
    // This report has the same egress address as the one before. The card's text changes, but the
    // log would otherwise gain a line every ten seconds.
    EXPECT_EQ(logLines().size(), first);  // a missed connectivity check alone does not log

    clock->advance(10000);
    ASSERT_TRUE(settleUntil([&] { return card.publicIp() == "198.51.100.2"; }));
    EXPECT_EQ(logLines().size(), first + 1);

    // A failed egress step logs every time and is not remembered.
    clock->advance(10000);
    ASSERT_TRUE(settleUntil([&] { return card.publicIp() == "FAIL"; }));
    clock->advance(10000);
    // The shown address is already FAIL, so it cannot tell when the second failure has come in.
    // The emptied queue does, and the settling after it lets the answer reach the log.
    ASSERT_TRUE(settleUntil([&] { return probes->isEmpty(); }));
    settleEvents();
    // One line for the new address and one for each of the two failures: first + 3.
    EXPECT_EQ(logLines().size(), first + 3);

    // A probe that raises: FAIL, a dash, one compact line.
    scriptFailure();
    clock->advance(10000);
    ASSERT_TRUE(settleUntil([&] { return card.probeText() == "FAIL"; }));
    // An exception leaves no report at all, so the address is a dash. A report whose egress step
    // failed shows FAIL there instead.
    EXPECT_EQ(card.publicIp(), "\u2014");
    EXPECT_TRUE(logLines().last().contains("probe  source=system  hev_packets=0/0  error=")) << logLines().last().toStdString();
    EXPECT_TRUE(logLines().last().contains("resolver gone"));
}

// Holds a probe open across two intervals. Overlapping probes could answer out of order and put an
// older address on the card.
TEST_F(DiagnosticsTest, ATickDuringARunningProbeStartsNoSecondOne)
{
    core::detail::WakeEvent release;
    int started = 0;
    // The captures are references to locals of this test. The probe resumes after its wait and
    // reads them, so they must outlive it.
    probes->append([&]() -> QCoro::Task<VpnSystemProbeReport> {
        ++started;
        co_await release.wait();
        co_return report(QStringLiteral("203.0.113.9"));
    });
    VpnLiveDiagModel card(*container, VpnLiveDiagModel::Place::home);
    // The connected state is given to the card directly, so this test needs no tunnel.
    card.setConnected(true);
    settleEvents();
    // Two intervals pass while the probe waits. Both ticks must be dropped, not queued, or started
    // would go above 1.
    clock->advance(10000);
    clock->advance(10000);
    settleEvents();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(card.probeText(), "OFF");  // the running probe has not answered yet
    // Lets the waiting probe finish. Its answer is still used, although ticks passed in the
    // meantime.
    release.fire();
    ASSERT_TRUE(settleUntil([&] { return card.publicIp() == "203.0.113.9"; }));

    // The reconnect row resets its own counter only.
    container->set(vpnHomeReconnectCountProvider, 3);
    // The two counters start with different values, so a card that read or reset the wrong one
    // would be noticed.
    container->set(vpnReconnectCountProvider, 2);
    EXPECT_EQ(card.reconnectCount(), 3);
    card.resetReconnect();
    EXPECT_EQ(card.reconnectCount(), 0);
    EXPECT_EQ(container->read(vpnReconnectCountProvider), 2);
}

// No handler answers the probe's channel in the tests. The error must end as text on the card and
// in the log, and check() must finish normally, as waitOrThrow would pass an exception on.
TEST_F(DiagnosticsTest, TheCoreProbeShowsTheMissingHandlerAsAFailure)
{
    VpnXRayProbeModel probe(*container);
    EXPECT_EQ(probe.result(), "Tap RUN to check Runner-linked XRay.");
    EXPECT_EQ(probe.tone(), "ink");
    waitOrThrow(probe.check());
    EXPECT_FALSE(probe.running());
    EXPECT_EQ(probe.result(), "MethodChannelError: ostrel.xray/probe version: not available");
    EXPECT_EQ(probe.tone(), "danger");
    // The log line ends with exactly the text on the card, so the two cannot drift apart.
    EXPECT_TRUE(logLines().last().endsWith("  xray probe FAIL: " + probe.result())) << logLines().last().toStdString();
}

TEST_F(DiagnosticsTest, SecretsAreShownAndCopiedOnlyRedacted)
{
    struct Case {
        QString secret;
        QString shown;
    };
    // 26 letters, 10 digits and 4 letters make 40 characters. Above 24 the first and last four are
    // shown; from 1 to 24 there is just the ellipsis, because eight visible characters would give
    // away too much of a short secret. An empty value stays empty.
    const QString forty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789WXYZ");
    for (const Case &c : {Case{forty, QStringLiteral("abcd\u2026WXYZ")}, Case{QString(24, u'x'), QStringLiteral("\u2026")},
                          Case{QString(25, u'y'), QStringLiteral("yyyy\u2026yyyy")}, Case{QString(), QString()}})
        EXPECT_EQ(redactedSecret(c.secret), c.shown) << c.secret.toStdString();

    // No session: both rows absent, COPY inert.
    VpnAuthTokenModel tokens(*container);
    QSignalSpy toasts(&tokens, &VpnAuthTokenModel::toast);
    EXPECT_FALSE(tokens.signedIn());
    EXPECT_EQ(tokens.accessRow()["text"].toString(), "\u2014");
    EXPECT_FALSE(tokens.accessRow()["copyable"].toBool());
    // A known text is put on the clipboard first, so that doing nothing can be told from copying
    // an empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    tokens.copyAccess();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(toasts.count(), 0);

    signIn();
    EXPECT_TRUE(tokens.signedIn());
    const QString shown = tokens.accessRow()["text"].toString();
    EXPECT_TRUE(shown.contains(u'\u2026'));
    tokens.copyAccess();
    // The clipboard holds the redacted text of the row, not the token, so a pasted copy reveals no
    // more than the screen does.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
    EXPECT_EQ(toastsOf(toasts), QStringList{"Access token copied|success|1000"});
}

// A selected server outranks a picked service, and with neither the source is NO NODE. The panel
// is built once and must follow the providers as they change.
TEST_F(DiagnosticsTest, TheCurrentNodePanelNamesWhereTheChoiceComesFrom)
{
    VpnCurrentNodeModel panel(*container);
    QSignalSpy toasts(&panel, &VpnCurrentNodeModel::toast);
    EXPECT_EQ(panel.source(), "NO NODE");
    // Lines without a value, such as uri and service, are left out of the summary; only the label
    // keeps a dash.
    EXPECT_EQ(panel.summary(), "source=NO NODE\nlabel=\u2014");
    EXPECT_FALSE(panel.canCopyXray());
    EXPECT_TRUE(panel.labelRow()["absent"].toBool());

    container->set(activeServiceProvider, std::optional<MobileService>(MobileService{7, QStringLiteral("Ostrel Plus")}));
    EXPECT_EQ(panel.source(), "SERVICE PICK");
    EXPECT_TRUE(panel.showsServiceNote());
    EXPECT_TRUE(panel.summary().endsWith("\nservice=Ostrel Plus"));

    container->set(activeSublinkServerProvider, std::optional<VpnNode>(VpnNode::fromParsedVpnUri(parseVpnUri(kLink))));
    EXPECT_EQ(panel.source(), "SELECTED");
    EXPECT_FALSE(panel.showsServiceNote());
    // The link is cut by the same rule as a secret: "vles", an ellipsis and its last four
    // characters, "s#US". The service is still listed although it no longer decides the source.
    EXPECT_EQ(panel.summary(), QStringLiteral("source=SELECTED\nlabel=US\nuri=vles\u2026%1\nservice=Ostrel Plus").arg(kLink.right(4)));

    panel.copyXrayJson();
    const QString copied = QGuiApplication::clipboard()->text();
    // The configuration needs the full id to work, so this copy is for reading only: the id is
    // replaced before it reaches the clipboard.
    EXPECT_FALSE(copied.contains("11111111-2222-3333-4444-555555555555"));
    EXPECT_TRUE(copied.contains("1111\u20265555")) << copied.toStdString();
    EXPECT_TRUE(toastsOf(toasts).contains("XRay config JSON copied|success|1000"));

    // A link the converter cannot carry: an error toast, nothing copied.
    container->set(activeSublinkServerProvider,
                   std::optional<VpnNode>(VpnNode::fromParsedVpnUri(parseVpnUri(QStringLiteral("hysteria2://pw@127.0.0.1:443#hy")))));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    panel.copyXrayJson();
    // The conversion must succeed before the clipboard is touched, so a failure leaves the user's
    // earlier copy in place.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(toastsOf(toasts).last().startsWith("XRay JSON failed: ")) << toastsOf(toasts).last().toStdString();
    EXPECT_TRUE(toastsOf(toasts).last().endsWith("|error|2000"));
}

// Checks the JSON that the converter writes from a share link, and then that redacting the same
// text removes its credentials.
TEST_F(DiagnosticsTest, TheConverterWritesTheCoreConfigWithoutNulls)
{
    struct Case {
        const char *name;
        QString link;
        QString protocol;
        QString network;
        QString security;
    };
    // The port and "aid" are strings here, the way many share links write them, and the converter
    // has to read them as numbers do.
    const QString vmessWs = QStringLiteral("vmess://") +
                            QString::fromLatin1(QByteArrayLiteral(R"({"v":"2","ps":"ws","add":"a.example","port":"443","id":"11111111-2222-3333-4444-555555555555","aid":"0","net":"ws","path":"/p","host":"h.example","tls":"tls","sni":"s.example"})")
                                                    .toBase64());
    // The empty network and security of the shadowsocks row mean that those keys are missing:
    // QJsonObject gives an empty string for a key that is not there.
    const Case cases[] = {
        {"vless tls", kLink, "vless", "tcp", "tls"},
        {"vless reality", QStringLiteral("vless://u@1.2.3.4:443?security=reality&pbk=PUB&sid=ab&sni=x.example#r"), "vless", "tcp", "reality"},
        {"vmess ws", vmessWs, "vmess", "ws", "tls"},
        {"shadowsocks", QStringLiteral("ss://") + QString::fromLatin1(QByteArrayLiteral("aes-256-gcm:secret").toBase64()) + QStringLiteral("@1.2.3.4:8388#ss"),
         "shadowsocks", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = xrayClientConfigFromLink(c.link);
        // Searches the whole text, so an unset option written as null is found at any depth. Such
        // options must be left out.
        EXPECT_FALSE(text.contains("null"));
        EXPECT_TRUE(text.contains("\n  \"log\"")) << "two-space indent";
        // The proxy is expected as the first outbound.
        const QJsonObject proxy = QJsonDocument::fromJson(text.toUtf8()).object()["outbounds"].toArray().at(0).toObject();
        EXPECT_EQ(proxy["protocol"].toString(), c.protocol);
        EXPECT_EQ(proxy["streamSettings"].toObject()["network"].toString(), c.network);
        EXPECT_EQ(proxy["streamSettings"].toObject()["security"].toString(), c.security);
        const QString redacted = redactXrayCredentials(text);
        EXPECT_FALSE(redacted.contains("11111111-2222-3333-4444-555555555555"));
        // The quotes are part of the search, so it looks for the password as a complete JSON
        // string and not for the word inside a longer text.
        EXPECT_FALSE(redacted.contains("\"secret\""));
    }
    // A hysteria2 link parses as a server link but has no form in this configuration, so it is
    // refused just like an address that is no server link.
    EXPECT_THROW(xrayClientConfigFromLink(QStringLiteral("hysteria2://pw@1.2.3.4:443")), FormatError);
    EXPECT_THROW(xrayClientConfigFromLink(QStringLiteral("https://example.com")), FormatError);
}

// Scripts three phases: the first load fails, the second waits at the gate, and then it gives a
// report with one good node, one broken node and a subscription that could not be fetched.
TEST_F(DiagnosticsTest, AReportPanelKeepsWhatItShowedWhileItReloads)
{
    auto loads = std::make_shared<int>(0);
    auto gate = std::make_shared<core::detail::WakeEvent>();
    // The container is replaced before the panel is built, because the panel keeps working with
    // the one it is given.
    container = makeVpnContainer({vpnConfigDiagnosticsProvider.overrideWith(
        [loads, gate](core::Ref &) -> QCoro::Task<VpnConfigDiagnosticsReport> {
            const int load = ++*loads;
            // Holding the second load open makes the time between reload and result visible to the
            // test.
            if (load == 2)
                co_await gate->wait();
            if (load == 1)
                throw std::runtime_error("offline");
            VpnConfigDiagnosticSubscription sub;
            sub.subId = QStringLiteral("sub_12345678");
            sub.enabled = true;
            sub.configEnabled = true;
            sub.count = 2;
            sub.nodes = {vpnDiagnosticNode(1, kLink), vpnDiagnosticNode(2, QStringLiteral("vmess://broken"))};
            VpnConfigDiagnosticSubscription empty;
            empty.error = QStringLiteral("empty subId");
            co_return VpnConfigDiagnosticsReport{{sub, empty}};
        })});
    VpnReportPanelModel panel(*container, VpnReportPanelModel::Report::remoteConfig);
    ASSERT_TRUE(settleUntil([&] { return panel.state() == "failed"; }));
    // Shows the kind of exception and not its message, "offline", since such a message may carry
    // addresses or other details.
    EXPECT_EQ(panel.failure(), "Fetch failed: runtime_error");
    EXPECT_EQ(panel.rows()->count(), 0);

    panel.reload();
    settleEvents();
    EXPECT_EQ(panel.state(), "failed");  // until the new result arrives
    gate->fire();
    ASSERT_TRUE(settleUntil([&] { return panel.state() == "loaded"; }));
    EXPECT_EQ(panel.summary(), "subs 2  nodes 2");
    // Counts nodes whose link could not be read. The failed fetch of the second subscription is
    // not a parse failure.
    EXPECT_EQ(panel.parseStatus(), "PARSE FAIL 1");
    // Each subscription's head, then its nodes.
    const QList<VpnReportRow> rows = panel.rows()->rows();
    // Two heads and two nodes. The subscription without nodes still gets its head, so its error
    // has a place to be shown.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].title, "Subscription …5678  sub=…5678");
    EXPECT_EQ(rows[0].status, "sub_enabled=true expired=false enabled=true count=2");
    EXPECT_TRUE(rows[1].isNode);
    EXPECT_TRUE(rows[1].canTest);
    EXPECT_EQ(rows[1].head, "#1 vless vless 127.0.0.1:443");
    // A broken link keeps its row and shows its error, but there is nothing to dial, so it offers
    // no test.
    EXPECT_FALSE(rows[2].canTest);
    EXPECT_FALSE(rows[2].error.isEmpty());
    EXPECT_FALSE(rows[3].isNode);
    EXPECT_EQ(rows[3].title, "Subscription none  sub=none");
    EXPECT_TRUE(rows[3].status.endsWith(" fetch=empty subId"));
    // A failed fetch is not also marked as empty: whether the subscription has servers is unknown.
    EXPECT_FALSE(rows[3].empty);

    // TEST logs the node's safe summary and dials it.
    panel.test(1);
    EXPECT_TRUE(logLines().last().contains("  manual test node #1 ")) << logLines().last().toStdString();
    EXPECT_FALSE(logLines().last().contains("11111111-2222"));
    // The log line is there at once, but dialling goes through the event loop, so the bridge call
    // has to be waited for.
    ASSERT_TRUE(settleUntil([&] { return !bridge->calls.filter("connect").isEmpty(); }));
}

// The panel joins two sources. The app log announces its changes, while the core log is read on a
// timer, which is why only the core line needs the clock.
TEST_F(DiagnosticsTest, TheDiagnosticsLogPanelShowsCopiesAndClearsBothLogs)
{
    VpnLogPanelModel panel(*container, VpnLogPanelModel::Place::diagnostics);
    ASSERT_TRUE(settleUntil([&] { return panel.title() == "VPN LOG (0)"; }));
    EXPECT_EQ(panel.maxListHeight(), 320);

    container->read(vpnLogProvider)->add(QStringLiteral("app line"));
    EXPECT_EQ(panel.title(), "VPN LOG (1)");  // at once, without a read
    panel.copy();
    // With no core lines the copy starts directly with the app log's heading. Once there are some,
    // they come first and a blank line separates the parts.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("--- app log ---\n")) << QGuiApplication::clipboard()->text().toStdString();

    engine()->addDesktopLog(QStringLiteral("core line"));
    clock->advance(3000);
    // The engine writes its desktop lines to the app log too.
    ASSERT_TRUE(settleUntil([&] { return panel.title() == "VPN LOG (3)"; })) << panel.copiedText().toStdString();
    EXPECT_EQ(panel.lines().first().toMap()["text"].toString().contains("core line"), true);
    const QString copied = panel.copiedText();
    EXPECT_TRUE(copied.contains("core line"));
    EXPECT_TRUE(copied.contains("\n\n--- app log ---\n"));

    panel.clear();
    // Both sources must be emptied; if the core log were kept, its line would come back with the
    // next read.
    ASSERT_TRUE(settleUntil([&] { return panel.title() == "VPN LOG (0)"; }));
    EXPECT_TRUE(logLines().isEmpty());
}

// The screen reads links for display and never dials, so the status, the samples and the restart
// must work without a tunnel.
TEST_F(DiagnosticsTest, TheQuickLinkScreenOnlyParsesAndRestartsItsStatus)
{
    DevQuickVmessModel empty(*container, {});
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.status(), "windows \u00b7 parse-only");

    DevQuickVmessModel model(*container, {QStringLiteral("vmess://not-base64!"), QStringLiteral("vless://u@h:1")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.rows()[0].has_value());
    // The second link is a well-formed vless link, but this screen uses the vmess reader, which
    // refuses it by its scheme. Each row holds its own error, so one bad link does not affect the
    // others.
    EXPECT_TRUE(model.rows()[1]->startsWith("Not a vmess URL")) << model.rows()[1]->toStdString();
    clock->advance(600);
    // The samples fill a fixed window of 40. Without a tunnel they are zeros, so the graph still
    // has points to draw.
    EXPECT_EQ(model.downloadSamples().size(), 40);
    for (const qreal v : model.downloadSamples())
        EXPECT_EQ(v, 0.0);
    model.restart();
    EXPECT_EQ(model.status(), "Restarting\u2026");
    EXPECT_FALSE(model.connected());
    EXPECT_TRUE(bridge->calls.filter("connect").isEmpty());
}

// REMOTE CONFIG with 200 servers on the diagnostics page: the page builds the rows on screen
// only, a refresh that changes one server and adds one changes those rows and keeps every other
// row's item, and TEST of a row far down still dials its server.
class DiagnosticsPageTest : public DiagnosticsTest {
protected:
    static constexpr int kSubscriptions = 4;
    static constexpr int kNodesEach = 50;

    // Every subscription's servers; `broken` (0 for none) is no link, and `extra` adds one.
    static VpnConfigDiagnosticsReport manyServers(int broken, bool extra)
    {
        VpnConfigDiagnosticsReport report;
        for (int s = 0; s < kSubscriptions; ++s) {
            VpnConfigDiagnosticSubscription sub;
            sub.subId = QStringLiteral("sub_%1").arg(s);
            sub.enabled = true;
            sub.configEnabled = true;
            // The additional server goes to the end of the first subscription, as number 51. It
            // therefore lands in the middle of the flat list and moves the rows of the later
            // subscriptions.
            for (int n = 1; n <= kNodesEach + (extra && s == 0 ? 1 : 0); ++n) {
                // With at most 51 servers each, steps of 100 keep the numbers unique: the last
                // server of the last subscription is 3 * 100 + 50 = 350. Numbers start at 1, so 0
                // can mean that none is broken.
                const int index = s * 100 + n;
                sub.nodes.append(vpnDiagnosticNode(index, index == broken ? QStringLiteral("vmess://broken")
                                                                          : QStringLiteral("vless://u@10.0.%1.%2:443?security=tls#Node%20%3")
                                                                                .arg(s).arg(n).arg(index)));
            }
            sub.count = sub.nodes.size();
            report.subscriptions.append(sub);
        }
        return report;
    }
};

TEST_F(DiagnosticsPageTest, TheRemoteConfigServersAreRowsBuiltOnScreen)
{
    // The provider's closure shares this report and returns a copy at each load. Changing it later
    // alters what the next refresh brings, not what the page already shows.
    auto shown = std::make_shared<VpnConfigDiagnosticsReport>(manyServers(0, false));
    container = makeVpnContainer({vpnConfigDiagnosticsProvider.overrideWith(
        [shown](core::Ref &) -> QCoro::Task<VpnConfigDiagnosticsReport> { co_return VpnConfigDiagnosticsReport(*shown); })});
    VpnScreens screens(*container, navigation());
    registerVpnQmlTypes(&screens);
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(vpnDiagnosticsScreenUrl(), {}, QSize(400, 800));
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        const QString row = QStringLiteral("vpn-report-");
        ASSERT_TRUE(settleUntil([&] { return findNamedItem(page, QStringLiteral("vpn-remote-config-refresh")) != nullptr
                                             && findNamedItem(page, QStringLiteral("vpn-remote-config-refresh"))->isVisible(); }));
        QQuickItem *list = findNamedItem(page, QStringLiteral("vpn-diagnostics-list"));
        ASSERT_TRUE(list);
        // Four subscriptions with one head and 50 servers each make 204 rows in the model, whether
        // or not an item was built for them.
        EXPECT_EQ(list->property("count").toInt(), kSubscriptions * (kNodesEach + 1));
        // The list creates its items during layout, so counting them before a frame has been drawn
        // would give too few.
        harness.waitForFrame();
        // About two screens of rows at most, a row being at least a line of 22 pixels.
        const int twoScreens = 2 * int(list->height()) / 22;
        QQuickItem *head = findNamedItem(page, row + QStringLiteral("sub:sub_0"));
        ASSERT_TRUE(head);
        EXPECT_TRUE(textsUnder(head).contains(QStringLiteral("sub_enabled=true expired=false enabled=true count=50")))
            << textsUnder(head).join(u'|').toStdString();
        QQuickItem *second = findNamedItem(page, row + QStringLiteral("node:sub_0:2"));
        ASSERT_TRUE(second);
        EXPECT_TRUE(textsUnder(second).contains(QStringLiteral("#2 vless vless 10.0.0.2:443"))) << textsUnder(second).join(u'|').toStdString();
        // The lower bound makes sure that the names match at all; otherwise a count of 0 would
        // pass the upper one.
        EXPECT_GT(itemsNamed(page, row), 2);
        EXPECT_LT(itemsNamed(page, row), twoScreens);

        // REFRESH, with the second server broken and a new one after the first subscription's last.
        const QPointer<QQuickItem> first = findNamedItem(page, row + QStringLiteral("node:sub_0:1"));
        const QPointer<QQuickItem> changed = second;
        *shown = manyServers(2, true);
        click(harness, findNamedItem(page, QStringLiteral("vpn-remote-config-refresh")));
        // The added server makes 205 rows. The count also shows that the refreshed report has
        // arrived.
        ASSERT_TRUE(settleUntil([&] { return list->property("count").toInt() == kSubscriptions * (kNodesEach + 1) + 1; }));
        harness.waitForFrame();
        EXPECT_EQ(findNamedItem(page, row + QStringLiteral("node:sub_0:1")), first.data());
        // Even the row whose content changed keeps its item and takes the new values, so a refresh
        // does not disturb the scroll position or the rows around it.
        EXPECT_EQ(findNamedItem(page, row + QStringLiteral("node:sub_0:2")), changed.data());
        ASSERT_TRUE(changed);
        EXPECT_FALSE(findNamedItem(changed, QStringLiteral("node-test-2"))->isVisible());
        EXPECT_TRUE(textsUnder(changed).filter(QStringLiteral("vmess")).size() > 0) << textsUnder(changed).join(u'|').toStdString();

        // The last subscription's last server, TESTed from its row.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        harness.waitForFrame();
        // Scrolling to the end must not leave the earlier items piled up, so the same bound
        // applies again.
        EXPECT_LT(itemsNamed(page, row), twoScreens);
        QQuickItem *test = findNamedItem(page, QStringLiteral("node-test-350"));
        ASSERT_TRUE(test);
        click(harness, test);
        // Exactly one line with this number: the tap reached the row's own server, although the
        // item may have shown another row before.
        EXPECT_EQ(logLines().filter(QStringLiteral("  manual test node #350 ")).size(), 1) << logLines().join(u'\n').toStdString();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("vpn-target-node")));
        harness.saveScreenshot(QStringLiteral("vpn_diagnostics_servers_end"));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    // Comes after the block so that the harness and its page are gone first, while the screens
    // object that the QML types use still exists.
    QmlHarness::shutdownEngine();
}

}  // namespace
