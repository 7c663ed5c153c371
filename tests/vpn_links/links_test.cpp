// The server-link readers: every accepted shape and every refusal text of parseVpnUri, the
// vmess display reader, nodes, the developer lists and subscription link bodies.

#include "dev_test_servers.h"
#include "sublink_lines.h"
#include "vpn_node.h"
#include "vpn_uri.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>

using namespace ostrel::vpn;

namespace {

// The JSON text is encoded as given and not checked, so a row can pass "not json" or "[1,2]" and
// get past the Base64 stage to fail at the JSON stage. With urlSafe the alphabet changes and the
// "=" padding goes, the other form the reader has to accept.
QString vmess(const char *json, bool urlSafe = false)
{
    const auto options = urlSafe ? QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                 : QByteArray::Base64Encoding;
    return QStringLiteral("vmess://") + QString::fromLatin1(QByteArray(json).toBase64(options));
}

// Turns the outcome of parseVpnUri into one string that a table row can compare. A link that
// parses gives "<accepted>", which equals no expected message, so a lost refusal shows up as a
// readable mismatch. Another exception type is not caught here and fails the test by itself.
QString refusal(const QString &link)
{
    try {
        parseVpnUri(link);
    } catch (const FormatError &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

// Starts with a closing quote because each row supplies the text before it, up to the transport
// word as the link wrote it. "tcp" appears in the row that has no "net" member, so that is the
// default, and "WS" appears unchanged because the word is matched with its case.
const QString kTransport = QStringLiteral(
    "\" \u2014 only ws and grpc are wired in the iOS provider; rebuild the link with net=ws or net=grpc, or wait "
    "for the tcp/h2/kcp/quic transports to land.");

}  // namespace

// Every refusal, with the marker or the word its message may carry.
TEST(ParseVpnUri, RefusesWithItsExactTexts)
{
    const struct {
        QString link;
        QString message;
    } rows[] = {
        // schemes: case-sensitive, first 8 characters only
        {QStringLiteral("VMESS://abc"), QStringLiteral("Unsupported VPN URI scheme: \"VMESS://\"")},
        {QStringLiteral("trojan://pw@h:443"), QStringLiteral("Unsupported VPN URI scheme: \"trojan:/\"")},
        {QStringLiteral("x"), QStringLiteral("Unsupported VPN URI scheme: \"x\"")},
        {QStringLiteral("socks://u@h"), QStringLiteral("Unsupported VPN URI scheme: \"socks://\"")},
        // vmess
        {QStringLiteral("vmess://!!!"), QStringLiteral("vmess URI malformed: <redacted scheme=vmess stage=base64>")},
        {QStringLiteral("vmess://") + QString::fromLatin1(QByteArray("\xff\xfe").toBase64()),
         QStringLiteral("vmess URI malformed: <redacted scheme=vmess stage=base64>")},
        {vmess("[1,2]"), QStringLiteral("vmess URI malformed: <redacted scheme=vmess stage=json>")},
        {vmess("not json"), QStringLiteral("vmess URI malformed: <redacted scheme=vmess stage=json>")},
        {vmess(R"({"add":"h","port":443})"), QStringLiteral("Unsupported VMess transport \"tcp") + kTransport},
        {vmess(R"({"add":"h","net":"WS"})"), QStringLiteral("Unsupported VMess transport \"WS") + kTransport},
        {vmess(R"({"add":"h","net":"ws","tls":"xtls"})"),
         QStringLiteral("Unsupported VMess security (tls=\"xtls\") \u2014 use tls=tls, or leave it empty / none for plaintext.")},
        // vless: the transport is tested before the security
        {QStringLiteral("vless://h:443"), QStringLiteral("vless URI malformed: <redacted scheme=vless>")},
        {QStringLiteral("vless://@h:443"), QStringLiteral("vless URI malformed: <redacted scheme=vless>")},
        {QStringLiteral("vless://u@h:99999"), QStringLiteral("vless URI malformed: <redacted scheme=vless>")},
        {QStringLiteral("vless://u@h?type=xhttp"),
         QStringLiteral("VLESS \"xhttp\" transport is not supported. Use a REALITY server over TCP (flow=xtls-rprx-vision).")},
        {QStringLiteral("vless://u@h?type=SplitHTTP"),
         QStringLiteral("VLESS \"xhttp\" transport is not supported. Use a REALITY server over TCP (flow=xtls-rprx-vision).")},
        {QStringLiteral("vless://u@h?type=grpc&security=none"),
         QStringLiteral("Unsupported VLESS transport \"type=grpc\" \u2014 use type=tcp (REALITY + Vision).")},
        {QStringLiteral("vless://u@h?security=none"),
         QStringLiteral("Unsupported VLESS security \"security=none\" \u2014 use security=tls (standard TLS) or "
                        "security=reality (XTLS Vision).")},
        {QStringLiteral("vless://u@h?security=reality&pbk="),
         QStringLiteral("VLESS REALITY link is missing the required public-key (pbk) \u2014 connect would silently dial "
                        "plain TLS instead of REALITY.")},
        // WireGuard: the first present key wins, even when empty
        {QStringLiteral("wg://@h?publickey=p&address=a"), QStringLiteral("wireguard URI malformed: <redacted scheme=unknown>")},
        {QStringLiteral("wireguard://k@?publickey=p&address=a"), QStringLiteral("wireguard URI malformed: <redacted scheme=unknown>")},
        {QStringLiteral("wg://k@h?publickey=&pbk=p&address=a"), QStringLiteral("WireGuard link needs publickey and address parameters.")},
        {QStringLiteral("wg://k@h?publickey=p"), QStringLiteral("WireGuard link needs publickey and address parameters.")},
        // Shadowsocks: only Base64 user info
        {QStringLiteral("ss://[::1"), QStringLiteral("ss URI malformed: <redacted scheme=unknown>")},
        {QStringLiteral("ss://aes-256-gcm:pw@h:8388"), QStringLiteral("ss URI malformed: <redacted scheme=unknown stage=userinfo>")},
        {QStringLiteral("ss://") + QString::fromLatin1(QByteArray("nocolon").toBase64()) + QStringLiteral("@h"),
         QStringLiteral("ss URI malformed: <redacted scheme=unknown stage=userinfo>")},
        {QStringLiteral("ss://") + QString::fromLatin1(QByteArray("aes:pw").toBase64()) + QStringLiteral("@:8388"),
         QStringLiteral("ss URI missing host/method/password: <redacted scheme=unknown>")},
        {QStringLiteral("ss://") + QString::fromLatin1(QByteArray(":pw").toBase64()) + QStringLiteral("@h"),
         QStringLiteral("ss URI missing host/method/password: <redacted scheme=unknown>")},
        // Hysteria 2
        {QStringLiteral("hysteria2://h:443"), QStringLiteral("hysteria2 URI malformed: <redacted scheme=hysteria2>")},
        {QStringLiteral("hy2://@h"), QStringLiteral("hysteria2 URI malformed: <redacted scheme=hysteria2>")},
    };
    // A plain expectation, not an assertion, so one changed text does not hide the rows after it.
    // The link is printed because the message alone can belong to several rows.
    for (const auto &row : rows)
        EXPECT_EQ(refusal(row.link), row.message) << row.link.toStdString();
}

// The vmess reader is lenient about fields and strict about transport and security. Missing or
// unreadable host and port values come through as empty or 0, so a caller must check them before
// dialling.
TEST(ParseVpnUri, ReadsVmessByTransportAndSecurity)
{
    // Blanks and a line feed around the link are trimmed off rawUri.
    const QString grpcTls = vmess(R"({"add":"a.example","port":443,"id":"u-1","net":"grpc","tls":"tls","ps":" Tokyo "})");
    const ParsedVpnUri grpc = parseVpnUri(QStringLiteral("  ") + grpcTls + QStringLiteral("\n"));
    EXPECT_EQ(grpc.kind, VpnProtocolKind::vmessGrpc);
    EXPECT_EQ(grpc.rawUri, grpcTls);
    // Trimming applies to the link text, not to values decoded from it, so the blanks inside "ps"
    // survive.
    EXPECT_EQ(grpc.remark, QStringLiteral(" Tokyo "));
    EXPECT_EQ(grpc.profile.host, QStringLiteral("a.example"));
    EXPECT_EQ(grpc.profile.port, 443);
    EXPECT_EQ(grpc.profile.uuid, QStringLiteral("u-1"));
    // The link has neither "sni" nor "host", so the server name for TLS falls back to "add". The
    // order is sni, host, add.
    EXPECT_EQ(grpc.profile.sni, QStringLiteral("a.example"));
    // gRPC runs over HTTP/2, so a TLS link without its own list offers h2. The WebSocket link
    // further down gets no such default.
    EXPECT_EQ(grpc.profile.alpn, QStringList{QStringLiteral("h2")});
    EXPECT_FALSE(grpc.profile.tlsDisabled);

    const ParsedVpnUri plain = parseVpnUri(vmess(R"({"add":"a","port":"443","net":"grpc","tls":""})"));
    // The port may be a JSON number or a string of digits: "443" and 443 read the same.
    EXPECT_EQ(plain.profile.port, 443);
    // Tests that the optional is absent. Without TLS there is no server name to send, so "add" is
    // not copied into sni here, and no h2 default is set either.
    EXPECT_FALSE(plain.profile.sni);
    EXPECT_FALSE(plain.profile.alpn);
    EXPECT_TRUE(plain.profile.tlsDisabled);

    // URL-safe Base64 without padding; the "host" member stands in for a missing "sni".
    const ParsedVpnUri ws =
        parseVpnUri(vmess(R"({"add":"a","port":"abc","net":"ws","tls":"tls","host":"cdn.example","path":"/p"})", true));
    EXPECT_EQ(ws.kind, VpnProtocolKind::vmessWs);
    // "abc" is not a number and gives 0. It is neither refused nor replaced by 443, unlike a vless
    // link, where a port of 0 takes the default.
    EXPECT_EQ(ws.profile.port, 0);
    EXPECT_EQ(ws.profile.sni, QStringLiteral("cdn.example"));
    EXPECT_EQ(ws.profile.transportHost, QStringLiteral("cdn.example"));
    EXPECT_EQ(ws.profile.transportPath, QStringLiteral("/p"));
    EXPECT_FALSE(ws.profile.alpn);

    const ParsedVpnUri none = parseVpnUri(vmess(R"({"net":"ws","tls":"none"})"));
    // Even a link without "add" is accepted, with an empty host. The word "none" means plaintext
    // just as an empty "tls" does.
    EXPECT_TRUE(none.profile.host.isEmpty());
    EXPECT_EQ(none.profile.port, 0);
    EXPECT_TRUE(none.profile.tlsDisabled);
}

// Covers the four schemes written as ordinary URIs. They share the lower-cased host, the default
// port and the rule that the first of several equal query keys counts, but differ in how they
// decode user info and treat empty values.
TEST(ParseVpnUri, ReadsUriFormLinksAsShareLinksAreWritten)
{
    // vless without type or security: TCP with TLS, SNI the host; host lower-cased.
    const ParsedVpnUri vless = parseVpnUri(QStringLiteral("vless://U%2Bid@Node.Example#Frankfurt%20%C2%B7%201"));
    EXPECT_EQ(vless.kind, VpnProtocolKind::vless);
    EXPECT_EQ(vless.profile.host, QStringLiteral("node.example"));
    EXPECT_EQ(vless.profile.port, 443);
    EXPECT_EQ(vless.profile.uuid, QStringLiteral("U%2Bid"));  // user info stays encoded
    EXPECT_EQ(vless.profile.sni, QStringLiteral("node.example"));
    // No "alpn" key at all leaves the optional absent. That differs from "alpn=", which is checked
    // further down and gives a list.
    EXPECT_FALSE(vless.profile.alpn);
    EXPECT_EQ(vless.remark, QStringLiteral("Frankfurt \u00b7 1"));

    const ParsedVpnUri reality = parseVpnUri(QStringLiteral(
        "vless://u@h:0?security=reality&pbk=a+b%2Bc&sid=&sid=ignored&flow=&sni=&alpn=h2,h3&alpn=x#%E0%A4"));
    EXPECT_EQ(reality.profile.port, 443);                  // port 0 takes the default
    // The "+" has to become a blank before the percent decoding: "a+b%2Bc" turns into "a b%2Bc"
    // and then "a b+c". In the other order the decoded plus would be lost too, giving "a b c" and
    // a wrong key.
    EXPECT_EQ(reality.profile.publicKey, QStringLiteral("a b+c"));  // "+" is a blank unless %2B
    EXPECT_FALSE(reality.profile.shortId);                 // the first "sid" counts, and it is empty
    EXPECT_FALSE(reality.profile.flow);
    // Comparing the optional with a value fails if it is absent, so this tells "sni=" from no sni.
    // The host "h" is not used as a fallback, whereas an empty flow or sid counts as absent.
    EXPECT_EQ(reality.profile.sni, QString());             // present and empty stays empty
    // The first "alpn" is split at its comma, and the second one, "x", is not appended.
    EXPECT_EQ(reality.profile.alpn, (QStringList{QStringLiteral("h2"), QStringLiteral("h3")}));
    EXPECT_EQ(reality.remark, QStringLiteral("%E0%A4"));   // not UTF-8: the fragment as written
    // An empty alpn gives a list holding one empty string, neither an absent value nor an empty
    // list. Code that walks the list has to expect that entry.
    EXPECT_EQ(parseVpnUri(QStringLiteral("vless://u@h?alpn=")).profile.alpn, QStringList{QString()});

    // WireGuard over an IPv6 host without a port; mtu that is not a number.
    const ParsedVpnUri wg = parseVpnUri(
        QStringLiteral("wg://priv%3D@[2001:DB8::1]?pbk=pub&ip=10.0.0.2/32&mtu=abc&psk=&presharedkey=shared"));
    EXPECT_EQ(wg.kind, VpnProtocolKind::wireguard);
    // The brackets belong to the URI form and are stripped from the host. They must come back in
    // the Endpoint line below, or the port could not be told from the address.
    EXPECT_EQ(wg.profile.host, QStringLiteral("2001:db8::1"));
    EXPECT_EQ(wg.profile.port, 51820);
    // The key is percent-decoded, "priv%3D" to "priv=", and mtu=abc falls back to 1280. The empty
    // psk comes before presharedkey in the order of lookup, so "shared" is not used and no
    // PresharedKey line is written.
    EXPECT_EQ(wg.profile.wireGuardConf,
              QStringLiteral("[Interface]\nPrivateKey = priv=\nAddress = 10.0.0.2/32\nMTU = 1280\n[Peer]\nPublicKey = pub\n"
                             "Endpoint = [2001:db8::1]:51820\nAllowedIPs = 0.0.0.0/0, ::/0\n"));

    const QString userInfo = QString::fromLatin1(QByteArray("chacha20-ietf-poly1305:p:w").toBase64(QByteArray::OmitTrailingEquals));
    const ParsedVpnUri ss = parseVpnUri(QStringLiteral("ss://") + userInfo + QStringLiteral("@127.0.0.1:8388?plugin=x#Home"));
    EXPECT_EQ(ss.kind, VpnProtocolKind::shadowsocks);
    EXPECT_EQ(ss.profile.cipher, QStringLiteral("chacha20-ietf-poly1305"));
    // The decoded user info is split at its first colon, so the password keeps the later one:
    // "chacha20-ietf-poly1305:p:w" gives "p:w".
    EXPECT_EQ(ss.profile.password, QStringLiteral("p:w"));
    EXPECT_EQ(ss.profile.port, 8388);
    EXPECT_EQ(ss.remark, QStringLiteral("Home"));

    const ParsedVpnUri hy2 = parseVpnUri(QStringLiteral(
        "hy2://pa%40ss@h?insecure=1&obfs=salamander&obfs-password=o&upmbps=10&downmbps=x&mport=2000-3000&alpn=,h3,"));
    EXPECT_EQ(hy2.kind, VpnProtocolKind::hysteria2);
    // The kind is the same for both spellings of the scheme, but rawUri keeps the short one as it
    // was written.
    EXPECT_TRUE(hy2.rawUri.startsWith(QStringLiteral("hy2://")));
    // Here the user info is percent-decoded, "pa%40ss" to "pa@ss", while a vless id stays encoded.
    EXPECT_EQ(hy2.profile.hysteriaPassword, QStringLiteral("pa@ss"));
    EXPECT_EQ(hy2.profile.skipCertVerify, true);
    EXPECT_EQ(hy2.profile.hysteriaObfsType, QStringLiteral("salamander"));
    EXPECT_EQ(hy2.profile.hysteriaUpMbps, 10);
    // A speed that is not a number is dropped without refusing the link; upmbps=10 beside it is
    // kept.
    EXPECT_FALSE(hy2.profile.hysteriaDownMbps);
    EXPECT_EQ(hy2.profile.hysteriaPorts, QStringLiteral("2000-3000"));
    EXPECT_FALSE(hy2.profile.sni);  // no fallback to the host
    // Empty parts are removed from ",h3,", unlike the vless list above, which keeps them.
    EXPECT_EQ(hy2.profile.alpn, QStringList{QStringLiteral("h3")});
    // An empty skip-cert-verify is present first and wins over insecure=1.
    EXPECT_FALSE(parseVpnUri(QStringLiteral("hysteria2://p@h?skip-cert-verify=&insecure=1")).profile.skipCertVerify);
}

// These readers answer with an absent optional when the text says nothing usable, which lets a
// caller tell a missing setting from one that is switched off.
TEST(LinkValues, SmallReaders)
{
    using namespace link_values;
    EXPECT_FALSE(parseCsvOrNull(QString()));
    // The comma gives two parts that are blank after trimming. With both dropped the result is
    // absent, not an empty list.
    EXPECT_FALSE(parseCsvOrNull(QStringLiteral(" , ")));
    EXPECT_EQ(parseCsvOrNull(QStringLiteral(" a, ,b ")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Compared with true on purpose: testing the optional by itself would show only that a value
    // is present, and would pass for false too.
    EXPECT_EQ(parseBoolOrNull(QStringLiteral("YES")), true);
    EXPECT_EQ(parseBoolOrNull(QStringLiteral("0")), false);
    EXPECT_FALSE(parseBoolOrNull(QStringLiteral("maybe")));
    EXPECT_EQ(parseIntOrNull(QStringLiteral("42")), 42);
    // The whole text must be a number; "4x" is not cut down to 4.
    EXPECT_FALSE(parseIntOrNull(QStringLiteral("4x")));
    EXPECT_EQ(decodeFragment(QStringLiteral("a%20b")), QStringLiteral("a b"));
    // A percent sign without two hex digits after it cannot be decoded, so the remark is shown as
    // written.
    EXPECT_EQ(decodeFragment(QStringLiteral("100%")), QStringLiteral("100%"));
}

// This reader serves display only. It accepts the missing "net" and shows it as tcp, a link that
// parseVpnUri would refuse.
TEST(VmessConfig, ReadsDisplayFieldsWithoutChecks)
{
    const VmessConfig config = VmessConfig::parse(vmess(R"({"ps":"Tokyo","add":"a","port":"8443","tls":"tls"})"));
    EXPECT_EQ(config.toString(), QStringLiteral("VmessConfig(Tokyo \u00b7 a:8443 \u00b7 tcp/tls)"));
    // Gives an empty string when the link is accepted, which cannot match the expected texts
    // below.
    const auto message = [](const QString &link) {
        try {
            VmessConfig::parse(link);
        } catch (const FormatError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message(QStringLiteral("https://example.com/a-long-path-of-forty-chars")),
              QStringLiteral("Not a vmess URL: starts with \"https://example.\""));
    EXPECT_TRUE(message(QStringLiteral("vmess://%%%")).startsWith(QStringLiteral("vmess base64 decode failed: ")));
    // 42 is a valid JSON value but no object, and it is reported as a JSON failure all the same.
    EXPECT_TRUE(message(vmess("42")).startsWith(QStringLiteral("vmess JSON decode failed: ")));
}

TEST(VpnNode, ProtocolWordsAndTextForm)
{
    const VpnNode grpc = VpnNode::fromParsedVpnUri(parseVpnUri(vmess(R"({"add":"a","net":"grpc"})")));
    const VpnNode ws = VpnNode::fromParsedVpnUri(parseVpnUri(vmess(R"({"add":"a","net":"ws"})")));
    // The two vmess kinds differ in transport only and share one protocol word, so the word cannot
    // be turned back into a kind.
    EXPECT_EQ(grpc.protocol, QStringLiteral("vmess"));
    EXPECT_EQ(ws.protocol, QStringLiteral("vmess"));
    EXPECT_EQ(vpnProtocolWord(VpnProtocolKind::shadowsocks), QStringLiteral("ss"));
    const VpnNode node{QStringLiteral("Tokyo"), QStringLiteral("vless"), QStringLiteral("a"), 443, {}, VpnProtocolKind::vless};
    EXPECT_EQ(node.toString(), QStringLiteral("VpnNode(vless \u00b7 Tokyo \u00b7 a:443)"));
    EXPECT_EQ(vpnProtocolKindText(VpnProtocolKind::hysteria2), QStringLiteral("VpnProtocolKind.hysteria2"));
}

TEST(DevTestServers, BuildsFromTheFourLists)
{
    EXPECT_TRUE(devTestServers().isEmpty());  // this build's lists are empty
    // The unreadable vmess link and the hysteria2 link without a host are left out without an
    // error, so two of the four links make a server.
    const auto servers = buildDevTestServers({QStringLiteral("vmess://bad!")}, {QStringLiteral("vless://u@h")}, {},
                                             {QStringLiteral("hy2://p@h.example:8443?insecure=1"),
                                              QStringLiteral("hy2://p@:0")});
    ASSERT_EQ(servers.size(), 2);
    // Ids count down from -1 over the servers that are kept. The dropped vmess link comes first
    // but uses up no id.
    EXPECT_EQ(servers[0].id, -1);
    EXPECT_EQ(servers[0].protocol, QStringLiteral("vless"));
    // Neither kept link has a remark. The vless server is then labelled with its link, the
    // hysteria2 server with its host.
    EXPECT_EQ(servers[0].label, QStringLiteral("vless://u@h"));
    EXPECT_EQ(servers[1].id, -2);
    EXPECT_EQ(servers[1].label, QStringLiteral("h.example"));
    EXPECT_EQ(servers[1].security, QStringLiteral("tls insecure"));
}

TEST(SublinkLines, DecodesBodiesOfEveryShape)
{
    // Mixes CRLF and LF line ends, a blank line and blanks around a link, so that splitting,
    // trimming and dropping empty lines are covered together.
    const QByteArray two = "vless://a@h1#One\r\n\r\n  ss://b@h2  \n";
    const QString urlSafe = QString::fromLatin1(two.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QStringList expected{QStringLiteral("vless://a@h1#One"), QStringLiteral("ss://b@h2")};
    EXPECT_EQ(decodeSublinkUriLines(urlSafe), expected);
    // Puts a line break and a blank inside the Base64, as wrapped bodies have. They must be
    // removed before decoding.
    EXPECT_EQ(decodeSublinkUriLines(urlSafe.left(10) + QStringLiteral("\n ") + urlSafe.mid(10)), expected);
    EXPECT_EQ(decodeSublinkUriLines(QString::fromLatin1(two)), expected);
    // Base64 of binary data keeps the stored body.
    const QString binary = QString::fromLatin1(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9).toBase64());
    // The nine bytes encode to 12 valid Base64 characters but decode to control bytes, not text.
    // The reader then treats the body itself as one line.
    EXPECT_EQ(decodeSublinkUriLines(binary), QStringList{binary});
    EXPECT_TRUE(decodeSublinkUriLines(QString()).isEmpty());
}
