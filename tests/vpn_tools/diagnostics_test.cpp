// The configuration diagnostics: the one-line summary, the small text rules and the vmess
// JSON; then both reports against the test back end, whose links carry the account's id,
// which no safe text may show.

#include "auth_test_support.h"

#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_config_diagnostics.h"

#include <vpn_client.h>

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using nlohmann::json;
using ostrel::testing::waitOrThrow;

namespace {

// Takes ordered JSON so that the fields go into the link in the order written, which lets a test
// check that decoding keeps it. With urlSafe the body uses the URL alphabet and has no padding,
// the other form a reader has to accept.
QString vmessLink(const nlohmann::ordered_json &object, bool urlSafe = false)
{
    const QByteArray text = QByteArray::fromStdString(object.dump());
    return "vmess://" + QString::fromLatin1(urlSafe ? text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                                      : text.toBase64());
}

// Serves as the credential in the links below; the tests search the output for it.
const QString kUuid = QStringLiteral("0c9d7f2e-5b1a-4e8f-9d3c-7a6b5c4d3e2f");

}  // namespace

TEST(VpnDiagnosticsText, SmallRules)
{
    // Up to four characters are shown whole, so the ellipsis appears only when something was cut.
    // Empty text becomes "none", which keeps the field visible in a report line.
    EXPECT_EQ(lastFour("abc"), "abc");
    EXPECT_EQ(lastFour("abcd"), "abcd");
    EXPECT_EQ(lastFour("abcdef"), "\u2026cdef");
    EXPECT_EQ(lastFour(""), "none");

    // The limit is 32 characters: a value of that length is shown as it is, and one more character
    // turns it into "set", so a long value is never partly printed.
    const QString v32(32, u'v');
    EXPECT_EQ(safeQueryValue("vless://u@h:1?fp=" + v32, "fp"), v32);
    EXPECT_EQ(safeQueryValue("vless://u@h:1?fp=" + v32 + "x", "fp"), "set");
    // An empty value, a missing key and a text that is no link all read "-", so the caller needs
    // no check of its own.
    EXPECT_EQ(safeQueryValue("vless://u@h:1?fp=", "fp"), "-");
    EXPECT_EQ(safeQueryValue("vless://u@h:1", "fp"), "-");
    EXPECT_EQ(safeQueryValue("not a link", "fp"), "-");

    // Ends are trimmed, each run of blanks or tabs becomes one space, and case is dropped. The
    // space before the bar stays, so blanks are only folded, not removed around separators.
    EXPECT_EQ(normalizeRemark("  California |\tSan   Francisco "), "california | san francisco");
    // Matching works in both directions after normalizing. Since an empty text is contained in any
    // other, the empty remark needs a rule of its own, and "   " falls under it because it
    // normalizes to nothing.
    const struct {
        QString remark;
        bool matches;
    } remarks[] = {
        {"California|San Francisco|vmess+tls+ws", true},
        {"  CALIFORNIA|san francisco|VMESS+TLS+WS  ", true},
        {"US California|San Francisco|vmess+tls+ws #2", true},  // contains the target
        {"San Francisco", true},                                // contained in it
        {"", false},                                            // an unnamed line never matches
        {"   ", false},
        {"Oregon", false},
    };
    for (const auto &c : remarks)
        EXPECT_EQ(vpnRemarkMatchesTarget(c.remark, "California|San Francisco|vmess+tls+ws"), c.matches) << c.remark.toStdString();
}

TEST(VpnDiagnosticsText, SummariesShowPartsNeverCredentials)
{
    // Not parsed: only the presence of the parts; a Base64 vmess body has no host or port.
    EXPECT_EQ(vpnRemoteNodeSummary("vmess://bm90IGpzb24", std::nullopt),
              "scheme=vmess host=- port=- userinfo=no fragment=no query_keys=-");
    // Query keys are listed once each and sorted: type, sni, type, sni gives "sni,type". The
    // values are left out.
    EXPECT_EQ(vpnRemoteNodeSummary("trojan://" + kUuid + "@h.example:443?type=ws&sni=a&type=grpc&sni=b#x", std::nullopt),
              "scheme=trojan host=h.example port=443 userinfo=yes fragment=yes query_keys=sni,type");
    EXPECT_EQ(vpnRemoteNodeSummary("garbage", std::nullopt),
              "scheme=unknown host=- port=- userinfo=no fragment=no query_keys=-");

    const QString reality = "vless://" + kUuid
                            + "@edge.example.net:443?type=tcp&security=reality&pbk=SECRETPUBLICKEYxyz&sid=5e1d&fp=chrome"
                              "&sni=www.example.com&flow=xtls-rprx-vision#Home";
    // Passing the parsed profile adds the second half of the line, from "parse=OK" on; the first
    // half is still taken from the link text.
    const QString summary = vpnRemoteNodeSummary(reality, parseVpnUri(reality));
    // Values from a small known vocabulary, such as type, security and fp, are printed. The key,
    // the short id, the server name and the flow appear only as "set", and absent ones as "-".
    EXPECT_EQ(summary,
              "scheme=vless host=edge.example.net port=443 userinfo=yes fragment=yes query_keys=flow,fp,pbk,security,sid,sni,type "
              "parse=OK kind=vless type=tcp security=reality fp=chrome profile_host=set profile_port=443 sni=set alpn=- "
              "transport_path=- transport_host=- cipher=- flow=set reality_pbk=set reality_sid=set hy2_obfs=- "
              "hy2_obfs_password=- hy2_ports=- skip_cert_verify=-");
    // The key is searched without its last characters, so a summary that printed a shortened key
    // would fail too.
    for (const QString &secret : {kUuid, QStringLiteral("SECRETPUBLICKEY"), QStringLiteral("5e1d"), QStringLiteral("www.example.com")})
        EXPECT_FALSE(summary.contains(secret)) << secret.toStdString();

    // A link the reader cannot place keeps only its scheme in the error.
    const VpnConfigDiagnosticNode odd = vpnDiagnosticNode(3, "x://hunter2@h.example:1");
    EXPECT_FALSE(odd.canTest());
    EXPECT_EQ(odd.label(), "x h.example:1");
    // Looks for the beginning of the password only, so an error that quotes a cut-off link is
    // caught as well.
    EXPECT_FALSE(odd.error.value_or("").contains("hunt")) << odd.error.value_or("").toStdString();
    // The host stays empty when it cannot be read from the link; the encoded text must not be
    // passed off as one.
    EXPECT_EQ(vpnDiagnosticNode(4, "ss://YWVzLTI1Ni1nY206c2VjcmV0QGguZXhhbXBsZTo0NDM").host, "");  // Base64 body
}

TEST(VpnDiagnosticsText, VmessJsonWithoutTheUserId)
{
    const nlohmann::ordered_json object{{"v", "2"}, {"ps", "NL"}, {"add", "h.example"}, {"port", 443}, {"id", kUuid.toStdString()}, {"net", "ws"}};
    // Both Base64 forms must give the same result, and blanks around the link are ignored.
    for (const bool urlSafe : {false, true}) {
        const std::optional<QString> decoded = decodeVmessJson("  " + vmessLink(object, urlSafe) + " ");
        ASSERT_TRUE(decoded.has_value());
        EXPECT_FALSE(decoded->contains(kUuid));
        // The id is shortened and not removed, so a reader can still tell accounts apart: this one
        // becomes an ellipsis and "3e2f".
        EXPECT_EQ(json::parse(decoded->toStdString())["id"], "\u2026" + kUuid.right(4).toStdString());
        EXPECT_TRUE(decoded->startsWith("{\n  \"v\": \"2\",\n  \"ps\": \"NL\","));  // two blanks per level, order kept
    }
    // JSON that is not an object has no id to hide and comes back as compact text, without the
    // indentation objects get.
    EXPECT_EQ(decodeVmessJson("vmess://" + QString::fromLatin1(QByteArray("[1,2]").toBase64())), "[1,2]");
    // No result in three ways: a body that is not Base64, a body that decodes to broken JSON, and
    // a link of another scheme.
    EXPECT_EQ(decodeVmessJson("vmess://!!!"), std::nullopt);
    EXPECT_EQ(decodeVmessJson("vmess://" + QString::fromLatin1(QByteArray("{bad").toBase64())), std::nullopt);
    EXPECT_EQ(decodeVmessJson("vless://a@b:1"), std::nullopt);
}

namespace {

// Signs an account in against the test back end and keeps its id, so that each test can search the
// finished report for it.
class DiagnosticsBackendTest : public BackendTest {
protected:
    // The target is fixed when the container is made, so a test that needs another one passes it
    // here. The default names service 0 and a line that the back end's list contains.
    std::unique_ptr<core::ProviderContainer> signedIn(VpnDiagnosticTarget target = {0, QStringLiteral("SG \u00b7 Singapore")})
    {
        // One HTTP client serves both API clients, each of which holds a share of it.
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        auto container = makeContainer({
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
            vpnDiagnosticTargetProvider.overrideWithValue(target),
        });
        const api::MobileAuthBundle bundle = signedInBundle("diag");
        userId = bundle.userId;
        // Waits for the sign-in to finish, because the providers read afterwards depend on the
        // session.
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(bundle));
        return container;
    }
    // Listens for as long as it waits, so the provider has a watcher during the whole build. The
    // subscription ends on return, and the caller gets the finished value.
    template <typename P>
    auto report(core::ProviderContainer &container, const P &provider)
    {
        core::Subscription watching = container.listen(provider, [](const auto &) {});
        return waitOrThrow(container.future(provider));
    }
    QString userId;
};

}  // namespace

TEST_F(DiagnosticsBackendTest, ConfigurationReportPerSubscription)
{
    auto container = signedIn();
    const VpnConfigDiagnosticsReport diagnostics = report(*container, vpnConfigDiagnosticsProvider);
    ASSERT_EQ(diagnostics.subscriptions.size(), 2);
    EXPECT_EQ(diagnostics.totalNodes(), 8);
    EXPECT_EQ(diagnostics.parseFailures(), 2);  // the trojan link of each
    // Refers into the first report, which stays alive to the end of the test, so plus.subId can
    // still be used after the providers were invalidated.
    const VpnConfigDiagnosticSubscription &plus = diagnostics.subscriptions[0];
    EXPECT_EQ(plus.configEnabled, true);
    EXPECT_EQ(plus.count, 4);
    EXPECT_EQ(plus.nodes[0].label(), "de-fra-01");
    EXPECT_TRUE(plus.nodes[0].canTest());
    // Scheme and host are read from the link text, so a failed line has them too; protocol comes
    // from the parsed profile and stays empty.
    EXPECT_EQ(plus.nodes[2].scheme, "trojan");
    EXPECT_EQ(plus.nodes[2].host, "us-nyc-01.vpn.example.net");
    EXPECT_EQ(plus.nodes[2].protocol, std::nullopt);
    EXPECT_EQ(plus.nodes[3].protocol, "hysteria2");

    const QString text = diagnostics.asSafeText();
    const QStringList lines = text.split(u'\n');
    // One header for each of the two subscriptions and one line for each of the eight nodes.
    ASSERT_EQ(lines.size(), 10);
    // The subscription id is cut to its last four characters, as lastFour does.
    EXPECT_EQ(lines[0], "sub=\u2026plus name=Ostrel Plus sub_enabled=true sub_expired=false config_enabled=true count=4 fetch=OK");
    EXPECT_TRUE(lines[1].startsWith("  #1 OK scheme=vless host=de-fra-01.vpn.example.net port=443 userinfo=yes")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith("  #3 FAIL scheme=trojan ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(" error=Unsupported VPN URI scheme")) << lines[3].toStdString();
    EXPECT_FALSE(text.contains(userId));

    // A configuration that cannot be fetched marks only its own entry.
    answer("/api/me/vpn/config", 404, R"({"title":"gone","status":404,"code":"vpn.subscription_not_found"})");
    // The 404 is set for the path, whichever subscription asks. Only this one's configuration is
    // dropped, so the other keeps the answer it already has and its four nodes.
    container->invalidate(vpnConfigProvider(plus.subId));
    container->invalidate(vpnConfigDiagnosticsProvider);
    const VpnConfigDiagnosticsReport failing = report(*container, vpnConfigDiagnosticsProvider);
    // The entry carries the type of the error, not its message. Whether the configuration is
    // enabled is then unknown, which is not the same as false, and prints as "-".
    EXPECT_EQ(failing.subscriptions[0].error, "OstrelApiException");
    EXPECT_EQ(failing.subscriptions[0].configEnabled, std::nullopt);
    // A failed entry has no node lines: the next subscription's header follows directly.
    EXPECT_TRUE(failing.asSafeText().startsWith("sub=\u2026plus name=Ostrel Plus sub_enabled=true sub_expired=false "
                                                "config_enabled=- count=- fetch=OstrelApiException\nsub=\u2026rial"));
    EXPECT_EQ(failing.subscriptions[1].nodes.size(), 4);
}

TEST_F(DiagnosticsBackendTest, NoSubscriptions)
{
    auto container = signedIn();
    // Set before the report is first read, so the first build already sees it. With an empty subId
    // there is nothing to fetch by, and the entry says so in place of a fetch result.
    answer("/api/me/vpn", 200, R"({"subscriptions":[{"subId":"","name":"Broken","enabled":true}]})");
    const VpnConfigDiagnosticsReport broken = report(*container, vpnConfigDiagnosticsProvider);
    EXPECT_EQ(broken.asSafeText(),
              "sub=none name=Broken sub_enabled=true sub_expired=false config_enabled=- count=- fetch=empty subId");
    answer("/api/me/vpn", 200, R"({"subscriptions":[]})");
    // The list fetched above is kept until it is invalidated; without this the second answer would
    // not be seen.
    container->invalidate(myVpnSubscriptionsProvider);
    // An empty list gives a sentence, so the safe text is not blank.
    EXPECT_EQ(report(*container, vpnConfigDiagnosticsProvider).asSafeText(), "No VPN subscriptions returned.");
}

TEST_F(DiagnosticsBackendTest, TargetServerAmongTheServiceLines)
{
    auto container = signedIn();
    const VpnSublinkNodeDiagnosticReport found = report(*container, vpnTargetSublinkNodeDiagnosticProvider);
    EXPECT_EQ(found.serviceId, 0);
    EXPECT_EQ(found.lineCount, 6);
    ASSERT_EQ(found.candidates.size(), 6);
    // The match is an index from 0, while the text counts from 1: index 3 is the line "#4
    // match=true" below.
    EXPECT_EQ(found.match, 3);  // the Shadowsocks line "SG · Singapore"
    // The decoded JSON goes only with vmess lines; the vless line before it has none.
    EXPECT_TRUE(found.candidates[1].hasVmessJson());
    EXPECT_FALSE(found.candidates[0].hasVmessJson());
    EXPECT_EQ(found.candidates[4].node.remark, "US%20%C2%B7%20Trojan");  // a failed line: its fragment as written
    const QString text = found.asSafeText();
    EXPECT_TRUE(text.startsWith("service_id=0 target=SG \u00b7 Singapore lines=6 found=true\n#1 match=false scheme=vless"));
    EXPECT_TRUE(text.contains("\n#4 match=true scheme=ss "));
    EXPECT_FALSE(text.contains(userId));
    // Searches for the first twelve characters of the id and not the whole, because the JSON may
    // show the last four and a partly hidden id would slip past a search for all of it.
    for (const auto &candidate : found.candidates)
        EXPECT_FALSE(candidate.vmessJson.value_or("").contains(userId.left(12)));

    // An unnamed first line is no match; the named one after it is.
    const QString lines = "vless://" + kUuid + "@a.example:443?security=tls&type=tcp\n"
                          "vless://" + kUuid + "@b.example:443?security=tls&type=tcp#SG%20%C2%B7%20Singapore\n";
    // The body is the Base64 text of both links. The second link's name is percent-encoded and
    // matches the target only once it has been decoded.
    const json body{{"service_id", 0},
                    {"source_url", "https://sub.example/s"},
                    {"sublink_body", QByteArray(lines.toUtf8()).toBase64().toStdString()},
                    {"fetched_at", "2026-01-05T09:00:00Z"}};
    answer("/api/me/vpn/sub", 200, body.dump());
    // The earlier report has already loaded service 0, so its list must be dropped for the new
    // body to be read.
    container->invalidate(serviceSublinkProvider(0));
    const VpnSublinkNodeDiagnosticReport unnamed = report(*container, vpnTargetSublinkNodeDiagnosticProvider);
    EXPECT_EQ(unnamed.match, 1);
    // value(1) gives an empty text if the line is missing, so a short report fails the comparison
    // and does not stop the program.
    EXPECT_EQ(unnamed.asSafeText().split(u'\n').value(1).left(16), "#1 match=false s");
}

// Unlike a configuration that fails for one subscription, a missing body leaves nothing to report
// on, so the error passes through the provider's future to whoever waits for it.
TEST_F(DiagnosticsBackendTest, AMissingLinkBodyFailsTheTargetReport)
{
    auto container = signedIn({40, QStringLiteral("California|San Francisco|vmess+tls+ws")});
    // Held to the end of the test, so the provider is watched while its failure is awaited.
    core::Subscription watching = container->listen(vpnTargetSublinkNodeDiagnosticProvider, [](const auto &) {});
    EXPECT_THROW(waitOrThrow(container->future(vpnTargetSublinkNodeDiagnosticProvider)), std::exception);
}
