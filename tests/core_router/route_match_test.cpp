/*
 * Runs the route matcher over a table of locations, then looks closer at the locations it reports
 * and at the encoding of query values. The table rows are checked by one parameterized test that
 * builds its own TestRoutes, so rows cannot affect each other. Expected pages are written as one
 * comma-separated string and split before they are compared with the names of the matched routes.
 */
#include "test_routes.h"

#include <gtest/gtest.h>

using namespace ostrel::core;
using namespace ostrel::core::test;

namespace {

struct MatchCase {
    const char *location;
    const char *pages;  // names along the match path; empty when nothing matches
    // -1 for a page outside the shell, otherwise the index of one of the three branches in
    // TestRoutes.
    int branch;
    QVariantMap pathParams;
    QVariantMap queryParams;
};

class RouteMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RouteMatchTable, MatchesInDeclarationOrder)
{
    TestRoutes routes;
    // The match holds plain Route pointers, so the config stays in a local for as long as they are
    // read.
    const RouterConfig config = routes.config();
    const MatchCase &c = GetParam();
    const RouteMatch m = matchLocation(config, QString::fromUtf8(c.location));
    QStringList names;
    for (const Route *r : m.routes)
        names.append(r->page);
    EXPECT_EQ(names, split(c.pages));
    // The name check above already expects an empty list here, so the -1 in the unmatched rows is
    // never compared.
    if (!m.isMatched())
        return;
    EXPECT_EQ(m.branch, c.branch);
    EXPECT_EQ(m.pathParams, c.pathParams);
    EXPECT_EQ(m.queryParams, c.queryParams);
}

QString qs(const char *s) { return QString::fromUtf8(s); }

// A repeated query key keeps its last value (tab=a&tab=b gives b) and a key without "=" gives an
// empty one. Paths are case-sensitive, and a location with a segment left over matches nothing
// rather than its longest prefix.
INSTANTIATE_TEST_SUITE_P(Cases, RouteMatchTable, ::testing::Values(
    MatchCase{"/", "Splash", -1, {}, {}},
    MatchCase{"", "Splash", -1, {}, {}},
    MatchCase{"/login/verify?token=abc", "Verify", -1, {}, {{qs("token"), qs("abc")}}},
    MatchCase{"/home", "Home", 0, {}, {}},
    MatchCase{"/vpn/locations/", "VpnHome,Locations", 0, {}, {}},
    MatchCase{"/vpn/byo/a%20b", "VpnHome,ByoManage", 0, {{qs("nodeId"), qs("a b")}}, {}},
    MatchCase{"/esim/owned/A1/install?qr=1", "Esim,Owned,Install", 1, {{qs("iccid"), qs("A1")}}, {{qs("qr"), qs("1")}}},
    // Literal siblings come first; the catch-all takes what they leave.
    MatchCase{"/esim/region/eu", "Esim,Region", 1, {{qs("region"), qs("eu")}}, {}},
    MatchCase{"/esim/p42", "Esim,PlanDetail", 1, {{qs("plan_id"), qs("p42")}}, {}},
    MatchCase{"/esim/owned", "Esim,PlanDetail", 1, {{qs("plan_id"), qs("owned")}}, {}},
    MatchCase{"/settings/devices/link/confirm?code=AB+12", "Settings,Devices,LinkConfirm", 2, {}, {{qs("code"), qs("AB 12")}}},
    MatchCase{"/settings?tab=a&tab=b&flag", "Settings", 2, {}, {{qs("tab"), qs("b")}, {qs("flag"), qs("")}}},
    MatchCase{"/settings?x=%26%3D%C3%A9", "Settings", 2, {}, {{qs("x"), qs("&=\u00e9")}}},
    MatchCase{"/nope", "", -1, {}, {}},
    MatchCase{"/esim/owned/A1/install/more", "", -1, {}, {}},
    MatchCase{"/Home", "", -1, {}, {}},
    MatchCase{"https://example.com/home", "", -1, {}, {}}));

TEST(RouteMatch, MatchedLocationsFollowTheMatchPath)
{
    TestRoutes routes;
    const RouteMatch m = matchLocation(routes.config(), QStringLiteral("/esim/owned/A%201/install/?qr=1"));
    // The locations stay percent-encoded and lose the trailing slash, while the path parameter
    // below is decoded to "A 1".
    EXPECT_EQ(m.matchedLocations,
              (QStringList{"/esim", "/esim/owned/A%201", "/esim/owned/A%201/install"}));
    EXPECT_EQ(m.uri, QStringLiteral("/esim/owned/A%201/install?qr=1"));
    EXPECT_EQ(m.location, QStringLiteral("/esim/owned/A%201/install"));
    EXPECT_EQ(m.pathParam(QStringLiteral("iccid")), QStringLiteral("A 1"));
}

TEST(RouteMatch, QueryComponentsRoundTrip)
{
    const struct {
        const char *value;
        const char *encoded;
    } cases[] = {{"AB 12", "AB+12"}, {"", ""}, {"a&b=c+d", "a%26b%3Dc%2Bd"}, {"\u00e9/?#", "%C3%A9%2F%3F%23"}};
    for (const auto &c : cases) {
        const QString encoded = encodeQueryComponent(QString::fromUtf8(c.value));
        EXPECT_EQ(encoded, QString::fromUtf8(c.encoded));
        // A space is written as "+" and a real plus as "%2B", so parsing can tell them apart and
        // gives back the first value.
        EXPECT_EQ(parseQuery(QStringLiteral("v=") + encoded).value(QStringLiteral("v")).toString(), QString::fromUtf8(c.value));
    }
}

}  // namespace
