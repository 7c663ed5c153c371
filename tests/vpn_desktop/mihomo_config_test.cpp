/*
 * Checks how a sing-box outbound, a blocked list and a host table become the configuration
 * document for the core, and how a profile is written as JSON. Larger expected results come from
 * fixture files, while small rules and error messages are spelled out in tables here. The builder
 * calls the proxy converter, so an outbound that the converter refuses must also make the whole
 * build fail. Field order counts as part of the output, which is why some checks compare text or
 * key lists and not just values.
 */
#include "mihomo_config.h"
#include "vpn_errors.h"
#include "vpn_profile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ostrel::vpn;

namespace {

// The directory is a string literal set at build time and joined to the literal slash. A failed
// open is recorded with the file's name but does not stop the function, so the parse still runs on
// whatever was read.
Json fixture(const char *name)
{
    QFile file(QStringLiteral(OSTREL_VPN_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return Json::parse(file.readAll().toStdString());
}

// The type is in capitals although the converter's own names are in lower case, so each test that
// uses this outbound also covers the case-insensitive match.
Json vlessRealityOutbound()
{
    return Json::parse(R"({
      "type": "VLESS", "tag": "de-fra-1", "server": "fra.example.net", "server_port": 443,
      "uuid": "11111111-2222-3333-4444-555555555555", "flow": "xtls-rprx-vision",
      "transport": {"type": "grpc", "service_name": "tunnel"},
      "tls": {"enabled": true, "server_name": "www.example.com", "insecure": false,
              "reality": {"enabled": true, "public_key": "pk", "short_id": "ab"},
              "utls": {"enabled": true, "fingerprint": "chrome"}}
    })");
}

}  // namespace

TEST(MihomoConfigBuilder, BuildsTheDocumentInFormatOrder)
{
    QMap<QString, QStringList> hosts{{QStringLiteral("fra.example.net"), {QStringLiteral("203.0.113.7")}}};
    // The blocked list mixes a domain, an IPv6 and an IPv4 address, one for each rule form, and
    // the host table has an entry for the outbound's own server.
    const Json config = MihomoConfigBuilder::build({QStringLiteral("ads.example.org"), QStringLiteral("2001:db8::1"),
                                                    QStringLiteral("198.51.100.9")},
                                                   hosts, vlessRealityOutbound());
    EXPECT_EQ(config, fixture("mihomo_config_vless_reality.json"));
    // Order is part of the format; the parsed fixture is ordered too, but say it plainly.
    std::vector<std::string> keys;
    for (auto it = config.begin(); it != config.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"mixed-port", "mode", "log-level", "ipv6", "external-controller", "secret",
                                              "tun", "hosts", "dns", "proxies", "proxy-groups", "rules"}));

    const QString text = MihomoConfigBuilder::toYamlText(config);
    // The text is JSON with an indent of two spaces. YAML accepts JSON syntax, so the core can
    // read it as its YAML file.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"mixed-port\": 7890,\n")));
}

TEST(MihomoConfigBuilder, EmptyHostTableAndNoBlockedDestinations)
{
    const Json config = MihomoConfigBuilder::build({}, {}, vlessRealityOutbound());
    // An empty host table leaves out both the table and the dns switch that refers to it, rather
    // than writing an empty object.
    EXPECT_FALSE(config.contains("hosts"));
    EXPECT_FALSE(config["dns"].contains("use-hosts"));
    const Json &rules = config["rules"];
    // With nothing blocked, 23 rules remain. Rules are tried from the top and MATCH fits
    // everything, so it must stay last, at index 22; a rule placed after it would have no effect.
    ASSERT_EQ(rules.size(), 23u);
    EXPECT_EQ(rules[21], "IP-CIDR6,::/0,REJECT,no-resolve");
    EXPECT_EQ(rules[22], "MATCH,PROXY");
    EXPECT_EQ(config["proxy-groups"][0]["proxies"], Json::array({"de-fra-1"}));
}

TEST(MihomoConfigBuilder, BlockedEntryRules)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2001:db8::1", "IP-CIDR6,2001:db8::1/128,REJECT,no-resolve"},
        {"192.168.1.20", "IP-CIDR,192.168.1.20/32,REJECT,no-resolve"},
        {"0.0.0.0", "IP-CIDR,0.0.0.0/32,REJECT,no-resolve"},
        {"999.1.2.3", "IP-CIDR,999.1.2.3/32,REJECT,no-resolve"},  // the value of a group is not checked
        {"01.2.3.4", "DOMAIN,01.2.3.4,REJECT"},                   // leading zero: not an address
        {"1.2.3", "DOMAIN,1.2.3,REJECT"},
        {"1.2.3.4444", "DOMAIN,1.2.3.4444,REJECT"},
        {"tracker.example.com", "DOMAIN,tracker.example.com,REJECT"},
    };
    for (const auto &[entry, rule] : cases)
        EXPECT_EQ(blockedEntryRule(QString::fromLatin1(entry)), QString::fromLatin1(rule)) << entry;
}

TEST(MihomoProxyConverter, ConvertsEachOutboundType)
{
    const Json cases = fixture("proxy_entries.json");
    for (const Json &item : cases) {
        // Puts the case's name from the fixture into a failure message, since the loop gives every
        // case the same source line.
        SCOPED_TRACE(item["case"].get<std::string>());
        EXPECT_EQ(MihomoProxyConverter::fromSingboxOutbound(item["outbound"]), item["entry"]);
    }
}

TEST(MihomoProxyConverter, RefusesIncompleteOutbounds)
{
    // Each row leaves out one thing and expects the message for exactly that. A server_port of
    // null counts as missing, and a WireGuard address list with only IPv6 in it has no usable
    // address. The last row also shows that the type is reported in lower case.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"type":"vmess","server_port":1,"uuid":"u"})", "outbound missing server/server_port"},
        {R"({"type":"vmess","server":"h","server_port":null,"uuid":"u"})", "outbound missing server/server_port"},
        {R"({"type":"vmess","server":"h","server_port":1})", "outbound missing uuid"},
        {R"({"type":"trojan","server":"h","server_port":1})", "outbound missing password"},
        {R"({"type":"shadowsocks","server":"h","server_port":1,"password":"p"})", "outbound missing method"},
        {R"({"type":"wireguard","server":"h","server_port":1,"local_address":["fd00::2/128"],
            "private_key":"a","peer_public_key":"b"})", "wireguard outbound missing IPv4 address"},
        {R"({"type":"wireguard","server":"h","server_port":1,"local_address":["10.0.0.2/32"],
            "peer_public_key":"b"})", "outbound missing private_key"},
        {R"({"type":"wireguard","server":"h","server_port":1,"local_address":["10.0.0.2/32"],
            "private_key":"a"})", "outbound missing peer_public_key"},
        {R"({"type":"Hysteria2","server":"h","server_port":1})", "unsupported sing-box outbound type: hysteria2"},
    };
    for (const auto &[outbound, message] : cases) {
        try {
            MihomoProxyConverter::fromSingboxOutbound(Json::parse(outbound));
            ADD_FAILURE() << "accepted " << outbound;
        } catch (const FormatError &e) {
            // Only FormatError is caught, so an outbound that fails with some other exception ends
            // the test instead of passing for a refusal.
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }
}

TEST(MihomoConfigBuilder, ConversionFailureWritesNothing)
{
    EXPECT_THROW(MihomoConfigBuilder::build({}, {}, Json::parse(R"({"type":"socks","server":"h","server_port":1})")),
                 FormatError);
}

TEST(VpnProfile, JsonFormKeepsFieldOrderAndOmitsAbsentFields)
{
    VpnProfile profile;
    profile.host = QStringLiteral("h.example");
    profile.port = 443;
    profile.tlsDisabled = false;
    // tlsDisabled is false and does not appear: that field is written only when it is true.
    EXPECT_EQ(profile.toJson().dump(), R"({"Host":"h.example","Port":443})");

    profile.wireGuardConf = QStringLiteral("[Interface]");
    profile.uuid = QStringLiteral("u");
    profile.alpn = QStringList{QStringLiteral("h2")};
    profile.hysteriaUpMbps = 50;
    // Unlike tlsDisabled, this one is written even when false, because a value that was set
    // differs from one that was left out.
    profile.skipCertVerify = false;
    profile.tlsDisabled = true;
    // The fields were set in another order than they are written: WireGuardConf came first above
    // and stands last here. The order belongs to toJson(), not to the caller.
    EXPECT_EQ(profile.toJson().dump(),
              R"({"Host":"h.example","Port":443,"ALPN":["h2"],"UUID":"u","HysteriaUpMbps":50,)"
              R"("SkipCertVerify":false,"TLSDisabled":true,"WireGuardConf":"[Interface]"})");
}
