// The smart-route rule check and the blocked-destination forms.

#include "smart_route_rules.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace ostrel::vpn;

// Each row gives a text, the number of rules accepted from it and the exact error list in order. A
// rejected line is not counted but does not stop the reading: "DOMAIN,a.test,REJECT" followed by
// "MATCH,PROXY" gives one rule and one error. The message about adding a rule comes last, and only
// when no line was accepted.
TEST(SmartRouteRules, Texts)
{
    const struct {
        const char *text;
        int rules;
        QStringList errors;
    } cases[] = {
        // nothing to route
        {"", 0, {"Add at least one routing rule."}},
        {"# only a comment\n[Rule]\n\n", 0, {"Add at least one routing rule."}},
        {"[General]\n", 0, {"Line 1: only [Rule] section is supported.", "Add at least one routing rule."}},
        // types and policies in any case; options after a domain's policy ignored
        {"domain-suffix,shop.test,proxy", 1, {}},
        {"[rule]\nDOMAIN-KEYWORD,shop,DIRECT,whatever\nFINAL,direct", 2, {}},
        {"# c\n\nDOMAIN,a b,DIRECT", 0, {"Line 3: domain value cannot contain spaces.", "Add at least one routing rule."}},
        {"DOMAIN,a.test", 0, {"Line 1: DOMAIN requires value and policy.", "Add at least one routing rule."}},
        {"DOMAIN,a.test,REJECT\nMATCH,PROXY", 1, {"Line 1: policy must be DIRECT or PROXY."}},
        // address rules
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve,extra", 0,
         {"Line 1: unsupported option \"extra\".", "Add at least one routing rule."}},
        {"IP-CIDR,10.0.0.0/8,DIRECT,NO-RESOLVE\nIP-CIDR6,fe80::/10,DIRECT", 2, {}},
        {"IP-CIDR,10.0.0.0/33,DIRECT\nIP-CIDR,10.0.0/8,DIRECT\nIP-CIDR6,10.0.0.0/8,DIRECT\nMATCH,PROXY", 1,
         {"Line 1: CIDR value is invalid.", "Line 2: CIDR value is invalid.", "Line 3: CIDR value is invalid."}},
        {"IP-CIDR,10.0.0.0/8\nMATCH,PROXY", 1, {"Line 1: IP-CIDR requires CIDR and policy."}},
        // the last rules and the unknown
        {"MATCH", 0, {"Line 1: MATCH requires policy.", "Add at least one routing rule."}},
        {"MATCH,REJECT", 0, {"Line 1: policy must be DIRECT or PROXY.", "Add at least one routing rule."}},
        {",,, ,\nMATCH,PROXY", 1, {"Line 1: empty rule."}},
        {"GEOIP,CN,DIRECT\nMATCH,PROXY", 1, {"Line 1: GEOIP is not supported by the current iOS Mihomo builder."}},
        {"process-name,x,DIRECT\nMATCH,PROXY", 1, {"Line 1: unsupported rule type \"PROCESS-NAME\"."}},
    };
    for (const auto &c : cases) {
        const VpnSmartRouteValidationResult result = validateVpnSmartRouteRules(QString::fromUtf8(c.text));
        EXPECT_EQ(result.ruleCount, c.rules) << c.text;
        EXPECT_EQ(result.errors, c.errors) << c.text;
        // Validity follows the errors and not the count, so a text with one good and one bad rule
        // has a count of 1 and is still invalid.
        EXPECT_EQ(result.isValid(), c.errors.isEmpty()) << c.text;
    }
}

// Outer blank lines and the spaces around the rule go, while the inner blank line, the comment and
// the lower-case words stay as typed.
TEST(SmartRouteRules, NormalisedTextKeepsLinesAsTypedAndCrLfReadsTheSame)
{
    const auto lf = validateVpnSmartRouteRules(QStringLiteral("\n\n  domain-suffix,shop.test,proxy  \n\n# c\nMATCH,PROXY\n\n"));
    EXPECT_EQ(lf.normalizedRules, QStringLiteral("domain-suffix,shop.test,proxy\n\n# c\nMATCH,PROXY"));
    const auto crlf = validateVpnSmartRouteRules(QStringLiteral("\r\n\r\n  domain-suffix,shop.test,proxy  \r\n\r\n# c\r\nMATCH,PROXY\r\n\r\n"));
    // Comparing with the LF result catches a carriage return left at the end of any line.
    EXPECT_EQ(crlf.normalizedRules, lf.normalizedRules);
    EXPECT_EQ(crlf.ruleCount, 2);
    EXPECT_TRUE(crlf.isValid());
}

// The second argument picks the address family, IPv6 when true. Both halves around the slash are
// needed, and the prefix must fit the family: /0 passes, /129 is one past the IPv6 maximum, and -1
// is refused although a plus sign is accepted.
TEST(SmartRouteRules, CidrReading)
{
    EXPECT_TRUE(looksLikeCidr(QStringLiteral("10.0.0.0/ +8 "), false));  // the lenient integer reading
    EXPECT_FALSE(looksLikeCidr(QStringLiteral("/8"), false));
    EXPECT_FALSE(looksLikeCidr(QStringLiteral("10.0.0.0/"), false));
    EXPECT_FALSE(looksLikeCidr(QStringLiteral("10.0.0.256/8"), false));
    EXPECT_FALSE(looksLikeCidr(QStringLiteral("10.0.0.0/-1"), false));
    EXPECT_TRUE(looksLikeCidr(QStringLiteral("::/0"), true));
    EXPECT_FALSE(looksLikeCidr(QStringLiteral("fe80::/129"), true));
}

// The counts pin the built-in text, so adding, removing or retyping one of its rules means
// changing the numbers here as well.
TEST(SmartRouteRules, BuiltInTextHasItsComposition)
{
    const QString &text = builtinSmartRouteRules();
    const QStringList lines = text.split(u'\n');
    // Fatal on purpose: the lines below index into the list. Three comment lines and 609 rules
    // make 612.
    ASSERT_EQ(lines.size(), 612);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(u'#'));
    // MATCH takes whatever no earlier rule took, and rules are tried from the top, so a rule
    // placed after it would never be reached.
    EXPECT_EQ(lines.last(), QStringLiteral("MATCH,PROXY"));
    QMap<QString, int> types;
    int proxy = 0;
    int direct = 0;
    // Skips the three comments. The fields are indexed without a length check, so every remaining
    // line must be a complete rule; a blank line would read past the end of its fields.
    for (const QString &line : lines.mid(3)) {
        const QStringList fields = line.split(u',');
        ++types[fields[0]];
        // MATCH has no value, so its policy is the second field; in the other types it is the
        // third, as in "DOMAIN,a.test,DIRECT".
        const QString policy = fields[0] == QLatin1String("MATCH") ? fields[1] : fields[2];
        proxy += policy == QLatin1String("PROXY");
        direct += policy == QLatin1String("DIRECT");
        // The prefix also covers IP-CIDR6. The no-resolve option keeps an address rule from
        // forcing a DNS lookup of a host name just to test it.
        if (fields[0].startsWith(QLatin1String("IP-CIDR"))) {
            EXPECT_EQ(fields.last(), QStringLiteral("no-resolve")) << line.toStdString();
        }
    }
    // These five counts sum to 608, and the single MATCH makes 609; the 442 proxy and 167 direct
    // policies reach the same total.
    EXPECT_EQ(types.value("DOMAIN"), 41);
    EXPECT_EQ(types.value("DOMAIN-SUFFIX"), 488);
    EXPECT_EQ(types.value("DOMAIN-KEYWORD"), 43);
    EXPECT_EQ(types.value("IP-CIDR"), 32);
    EXPECT_EQ(types.value("IP-CIDR6"), 4);
    EXPECT_EQ(proxy, 442);
    EXPECT_EQ(direct, 167);
    for (const char *local : {"IP-CIDR,127.0.0.0/8,DIRECT,no-resolve", "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve",
                              "IP-CIDR,172.16.0.0/12,DIRECT,no-resolve", "IP-CIDR,192.168.0.0/16,DIRECT,no-resolve",
                              "IP-CIDR,100.64.0.0/10,DIRECT,no-resolve", "IP-CIDR,224.0.0.0/4,DIRECT,no-resolve",
                              "IP-CIDR6,fe80::/10,DIRECT,no-resolve"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(local))) << local;

    const VpnSmartRouteValidationResult result = validateVpnSmartRouteRules(text);
    EXPECT_TRUE(result.isValid()) << result.errors.value(0).toStdString();
    EXPECT_EQ(result.ruleCount, 609);
    // The built-in text must already be in normalised form, so it cannot gain a trailing newline
    // or outer blank lines.
    EXPECT_EQ(result.normalizedRules, text);
}

// An empty optional means refused. A label may have 63 characters but not 64. In
// "2001:db8:0:1:0:0:0:1" the run of three zero groups is compressed and the single zero stays.
TEST(BlockedDestinations, Normalisation)
{
    const struct {
        QString input;
        std::optional<QString> expected;
    } cases[] = {
        // names: trimmed, lower case, trailing dots dropped
        {QStringLiteral("  Shop.TEST..  "), QStringLiteral("shop.test")},
        {QStringLiteral("xn--bcher-kva.test"), QStringLiteral("xn--bcher-kva.test")},
        {QStringLiteral("bad_name.test"), std::nullopt},
        {QStringLiteral("-a.test"), std::nullopt},
        {QStringLiteral("a-.test"), std::nullopt},
        {QStringLiteral("a..test"), std::nullopt},
        {QStringLiteral("a.test/x"), std::nullopt},
        {QStringLiteral("a b.test"), std::nullopt},
        {QStringLiteral("user@a.test"), std::nullopt},
        {QString(254, u'a'), std::nullopt},
        {QString(63, u'a') + QStringLiteral(".test"), QString(63, u'a') + QStringLiteral(".test")},
        {QString(64, u'a') + QStringLiteral(".test"), std::nullopt},
        {QStringLiteral("..."), std::nullopt},
        // IPv4: literals kept, leading zeros and short forms refused
        {QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.1")},
        {QStringLiteral("010.1.1.1"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
        {QStringLiteral("1.2.3.256"), std::nullopt},
        // IPv6: written again compressed
        {QStringLiteral("2001:0DB8:0:0:0:0:0:1"), QStringLiteral("2001:db8::1")},
        {QStringLiteral("2001:db8:0:1:0:0:0:1"), QStringLiteral("2001:db8:0:1::1")},
        {QStringLiteral("::1"), QStringLiteral("::1")},
        {QStringLiteral("2001:db8::g"), std::nullopt},
        {QStringLiteral("2001:db8:::1"), std::nullopt},
        {QStringLiteral("[2001:db8::1]"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeVpnBlockedDomain(c.input), c.expected) << c.input.toStdString();
}

// A colon alone is enough for isVpnBlockedIp, so it sorts entries into addresses and names but
// does not validate them; normalisation is what refuses "2001:db8::g".
TEST(BlockedDestinations, AddressesAndNames)
{
    EXPECT_TRUE(isVpnBlockedIp(QStringLiteral("10.1.1.1")));
    EXPECT_TRUE(isVpnBlockedIp(QStringLiteral("anything:with-a-colon")));
    EXPECT_FALSE(isVpnBlockedIp(QStringLiteral("shop.test")));
    EXPECT_FALSE(isVpnBlockedIp(QStringLiteral("1.2.3")));
    EXPECT_FALSE(isIpv4Literal(QStringLiteral("1.2.3.4444")));
    // Signs are refused in an IPv4 part, unlike in a CIDR prefix length, where "+8" is read as 8.
    EXPECT_FALSE(isIpv4Literal(QStringLiteral("1.2.3.+4")));
}
