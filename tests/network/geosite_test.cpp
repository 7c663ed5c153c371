/*
 * Checks how a protobuf-encoded site list becomes host indexes and how a host then gets its
 * service label. The lists are built in memory with the pb helpers and siteEntry, decoded by
 * decodeMonitorGeoSite and handed to MonitorGeoSite, whose identify() normalises the host, asks
 * its cache and then searches the rules. Later tests cover malformed input and its exact error
 * texts, then the size and digest checks that guard the bundled list. The last test loads the
 * packaged file itself, so a new list needs a matching built-in digest.
 */
#include "async_test_support.h"
#include "features/network/application/monitor_geosite.h"
#include "network_test_support.h"

#include <client_errors.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel::network {
namespace {

using testing::pbBytes;
using testing::pbInt;
using testing::pbVarint;
using testing::siteEntry;

// The reader's error text of a decode, or "" when it succeeds.
std::string decodeError(const QByteArray &bytes)
{
    // Just FormatError is turned into text; another exception type escapes and fails the test, so
    // the decoder is held to that one type.
    try {
        decodeMonitorGeoSite(bytes);
        return {};
    } catch (const api::FormatError &error) {
        return error.what();
    }
}

QString digestOf(const QByteArray &bytes)
{
    // toHex() gives lowercase digits, the form the digest check accepts.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(MonitorGeoSite, NormalizeHostKeepsOnlyPlainDottedHostNames)
{
    // DNS allows 63 characters in a label, so this pair sits on both sides of the limit.
    const QString label63(63, u'a');
    const QString label64(64, u'a');
    struct Case {
        QString text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral("  WWW.YouTube.COM. "), QStringLiteral("www.youtube.com")},
        {QStringLiteral("a-b.example.org"), QStringLiteral("a-b.example.org")},
        {label63 + QStringLiteral(".com"), label63 + QStringLiteral(".com")},
        {QStringLiteral("1.2.3.example"), QStringLiteral("1.2.3.example")},
        // no second label, IP literals, characters outside the host alphabet
        {QStringLiteral("localhost"), std::nullopt},
        {QStringLiteral("192.168.0.1"), std::nullopt},
        {QStringLiteral("2001:db8::1"), std::nullopt},
        {QStringLiteral("my_host.example.com"), std::nullopt},
        {QStringLiteral("exa mple.com"), std::nullopt},
        {QStringLiteral("bücher.de"), std::nullopt},
        // bad labels
        {label64 + QStringLiteral(".com"), std::nullopt},
        {QStringLiteral("-a.example.com"), std::nullopt},
        {QStringLiteral("a-.example.com"), std::nullopt},
        {QStringLiteral("a..example.com"), std::nullopt},
        {QStringLiteral("example.com.."), std::nullopt},
        {QStringLiteral(".example.com"), std::nullopt},
        {QString(250, u'a') + QStringLiteral(".com"), std::nullopt},  // 254 characters
        {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonitorGeoSite::normalizeHost(c.text), c.expected) << c.text.toStdString();
}

// Rules of three kept tags, the first entry of google before youtube's in the file.
QByteArray fixtureList()
{
    // The number in each pair is the rule type: 2 covers a domain and its subdomains, 3 that exact
    // host, and 0 and 1 are the keyword and expression rules. googlevideo.com stands under two
    // tags on purpose, with Google first, so that file order and table order give different
    // answers.
    return siteEntry("GOOGLE", {{2, "google.com"}, {2, "googlevideo.com"}, {2, "example.com"}})
           + siteEntry("youtube", {{2, "youtube.com"}, {2, "googlevideo.com"}, {3, "exact.example.com"},
                                   {0, "youtube"}, {1, "^yt.*\\.com$"}})
           + siteEntry("netflix", {{2, "sub.example.com"}, {2, "NFLX.net."}, {2, "not a host"}})
           + siteEntry("category-ads", {{2, "ads.example"}});
}

TEST(MonitorGeoSite, IdentifyFollowsExactSuffixAndTableOrder)
{
    MonitorGeoSite site(decodeMonitorGeoSite(fixtureList()));
    struct Case {
        const char *host;
        std::optional<QString> label;
    };
    // An exact rule is tried first, then the domain rules from the longest suffix to the shortest.
    // For "x.sub.example.com" that finds sub.example.com, Netflix, before example.com, Google.
    // Matching goes by whole labels, which is why "notyoutube.com" finds nothing.
    const Case cases[] = {
        {"youtube.com", QStringLiteral("YouTube")},             // the domain itself
        {"m.www.youtube.com", QStringLiteral("YouTube")},       // any subdomain
        {"notyoutube.com", std::nullopt},                       // a look-alike suffix
        {"youtube.com.evil.net", std::nullopt},
        {"exact.example.com", QStringLiteral("YouTube")},       // exact before suffix
        {"a.exact.example.com", QStringLiteral("Google")},      // an exact rule has no subdomains
        {"x.sub.example.com", QStringLiteral("Netflix")},       // the nearer domain wins
        {"other.example.com", QStringLiteral("Google")},
        {"r1.googlevideo.com", QStringLiteral("YouTube")},      // under two tags: table order
        {"edge.nflx.net", QStringLiteral("Netflix")},           // rule values are normalised
        {"youtube", std::nullopt},                              // keyword rules never match
        {"yt123.com", std::nullopt},                            // nor regular expressions
        {"ads.example", std::nullopt},                          // tags outside the table
        {"10.0.0.1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(site.identify(QString::fromLatin1(c.host)), c.label) << c.host;
}

TEST(MonitorGeoSite, CacheSharesNormalisedHostsRemembersMissesAndEvictsTheLeastRecent)
{
    MonitorGeoSite site(decodeMonitorGeoSite(fixtureList()));
    EXPECT_EQ(site.identify(QStringLiteral(" WWW.YouTube.com. ")), QStringLiteral("YouTube"));
    EXPECT_EQ(site.identify(QStringLiteral("www.youtube.com")), QStringLiteral("YouTube"));
    // Both spellings share one entry, because the cache key is the normalised host.
    EXPECT_EQ(site.cache().size(), 1u);
    EXPECT_EQ(site.identify(QStringLiteral("nothing.test")), std::nullopt);
    // A miss is stored too, so an unknown host does not repeat the rule search on its next
    // request.
    EXPECT_TRUE(site.cache().contains(QStringLiteral("nothing.test")));
    EXPECT_EQ(site.identify(QStringLiteral("127.0.0.1")), std::nullopt);  // not a host: not cached
    EXPECT_EQ(site.cache().size(), 2u);

    // Fills the cache to its limit with distinct misses. The loop ends only because misses are
    // cached; if they were not, the size would stop growing.
    for (int i = 0; site.cache().size() < MonitorGeoSite::kCacheSize; ++i)
        site.identify(QStringLiteral("h%1.test").arg(i));
    site.identify(QStringLiteral("www.youtube.com"));  // the oldest, asked again: now the newest
    site.identify(QStringLiteral("new.test"));
    EXPECT_EQ(site.cache().size(), MonitorGeoSite::kCacheSize);
    EXPECT_TRUE(site.cache().contains(QStringLiteral("www.youtube.com")));
    EXPECT_FALSE(site.cache().contains(QStringLiteral("nothing.test")));
    EXPECT_TRUE(site.cache().contains(QStringLiteral("new.test")));
}

TEST(MonitorGeoSite, DecoderKeepsTheLastTagAndEntryAndSkipsOtherFields)
{
    // An entry whose second tag field counts, attributes and unknown fields of each wire type.
    const QByteArray attribute = pbBytes(3, pbBytes(1, "cdn") + pbInt(2, 1));
    // A rule with its type, its value, a nested attribute and an unknown numeric field; the last
    // two must be skipped without losing the value.
    const QByteArray rule = pbInt(1, 2) + pbBytes(2, "first.test") + attribute + pbInt(9, 7);
    // The rule comes before the tag that counts, so the decoder cannot decide on "ads" when it
    // meets it: it has to read the entry to its end. The low three bits of a key are the wire
    // type: 1 is followed by 8 bytes and 5 by 4 bytes, which is why the fillers have those
    // lengths.
    const QByteArray entry = pbBytes(1, "ads") + pbBytes(2, rule) + pbBytes(1, "Netflix") + pbBytes(4, "NETFLIX")
                             + pbVarint(5 << 3 | 1) + QByteArray(8, 'x') + pbVarint(6 << 3 | 5) + QByteArray(4, 'y');
    // A later entry of the same tag replaces the first.
    const QByteArray later = siteEntry("netflix", {{3, "second.test"}});
    // The unknown field 7 between the two entries must be stepped over for the second to be
    // reached.
    const QByteArray list = pbBytes(1, entry) + pbInt(7, 3) + later;

    const MonitorGeoSiteIndexes first = decodeMonitorGeoSite(pbBytes(1, entry));
    EXPECT_EQ(first.suffix.value(QStringLiteral("first.test")), QStringLiteral("Netflix"));
    const MonitorGeoSiteIndexes replaced = decodeMonitorGeoSite(list);
    // The first entry's rules are gone and not merged with the later ones, so first.test is no
    // longer known.
    EXPECT_TRUE(replaced.suffix.isEmpty());
    EXPECT_EQ(replaced.exact.value(QStringLiteral("second.test")), QStringLiteral("Netflix"));
}

TEST(MonitorGeoSite, DecoderErrors)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        std::string error;
    };
    // The "No supported" error depends on tags, not on usable rules: a kept tag with just a
    // keyword rule decodes to empty indexes without an error. The 10-byte varint is given its
    // length because it ends in a zero byte, which QByteArray's plain text constructor would cut
    // off. Ten bytes is the protobuf maximum, so an eleventh is an error even though the data is
    // there.
    const Case cases[] = {
        {"only tags outside the table", siteEntry("category-ads", {{2, "ads.example"}}), "No supported GeoSite tags"},
        {"empty", QByteArray(), "No supported GeoSite tags"},
        {"kept tag with keyword rules only", siteEntry("youtube", {{0, "youtube"}}), ""},
        {"field 0", QByteArray(1, '\0'), "Invalid field"},
        {"a group wire type", QByteArray("\x0B"), "Unsupported wire type"},
        {"end group", QByteArray("\x0C"), "Unsupported wire type"},
        {"11-byte varint", QByteArray(10, '\x80') + QByteArray(1, '\x01'), "Invalid varint"},
        {"10-byte varint is fine as a tag of field 1 wire 0",
         QByteArray("\x88\x80\x80\x80\x80\x80\x80\x80\x80\x00", 10) + QByteArray(1, '\x01') + siteEntry("jd", {}), ""},
        {"truncated varint", QByteArray("\x08\x80"), "Truncated varint"},
        {"length past the end", QByteArray("\x0A\x05\x01"), "Truncated field"},
        {"fixed64 past the end", QByteArray("\x09\x01\x02"), "Truncated field"},
        {"tag not UTF-8", pbBytes(1, pbBytes(1, "\xC3\x28")), "Invalid UTF-8"},
        {"rule value not UTF-8", siteEntry("youtube", {{2, "\xFF.example"}}), "Invalid UTF-8"},
        {"bad field inside an entry", pbBytes(1, pbBytes(1, "youtube") + QByteArray(1, '\x0B')), "Unsupported wire type"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeError(c.bytes), c.error) << c.what;
}

TEST(MonitorGeoSite, VerifiedIndexesCheckSizeAndDigest)
{
    const QByteArray list = fixtureList();
    EXPECT_EQ(_verifiedIndexes(list, digestOf(list)).suffix.value(QStringLiteral("youtube.com")), QStringLiteral("YouTube"));
    // True needs the exact message, so a decoding error inside the list does not pass for a failed
    // size or digest check.
    const auto rejected = [](const QByteArray &bytes, const QString &digest) {
        try {
            _verifiedIndexes(bytes, digest);
            return false;
        } catch (const api::FormatError &error) {
            return std::string(error.what()) == "Invalid bundled GeoSite data";
        }
    };
    EXPECT_TRUE(rejected(list, QString(64, u'0')));
    // The comparison is case-sensitive: the right digest in capitals is refused.
    EXPECT_TRUE(rejected(list, digestOf(list).toUpper()));
    // One byte over 8 MiB fails whatever its digest; at 8 MiB the same list passes.
    const auto paddedTo = [&list](qsizetype size) {
        // The key 15 << 3 | 2 is 122, below 128, so it takes one byte. The length is just under 8
        // MiB, above the 2097151 that three varint bytes can hold, so it takes four. A much
        // smaller cap would change that 4.
        const qsizetype payload = size - list.size() - 1 - 4;  // a tag byte and a 4-byte length
        // Field 15 is unknown to the decoder and skipped, so the padded list still decodes to the
        // same rules.
        return list + pbVarint(15 << 3 | 2) + pbVarint(std::uint64_t(payload)) + QByteArray(payload, 'p');
    };
    const QByteArray over = paddedTo(kMonitorGeoSiteMaxBytes + 1);
    const QByteArray atCap = paddedTo(kMonitorGeoSiteMaxBytes);
    // These two checks guard the padding arithmetic; without them a wrong length could make the
    // limit test pass for another reason.
    ASSERT_EQ(over.size(), kMonitorGeoSiteMaxBytes + 1);
    ASSERT_EQ(atCap.size(), kMonitorGeoSiteMaxBytes);
    // The digest is correct here, so the size alone can cause the refusal.
    EXPECT_TRUE(rejected(over, digestOf(over)));
    EXPECT_FALSE(rejected(atCap, digestOf(atCap)));
}

TEST(MonitorGeoSite, PackagedListLoadsAgainstItsBuiltInDigest)
{
    // With no arguments the loader uses the packaged path and the built-in digest, the pair the
    // application ships with.
    auto site = testing::waitOrThrow(loadMonitorGeoSite());
    ASSERT_TRUE(site);
    EXPECT_EQ(site->identify(QStringLiteral("r3---sn.googlevideo.com")), QStringLiteral("YouTube"));
    // This host and the next both end in qq.com yet have different labels, so cutting hosts down
    // to their registered domain would break the pair.
    EXPECT_EQ(site->identify(QStringLiteral("login.weixin.qq.com")), QStringLiteral("WeChat"));
    EXPECT_EQ(site->identify(QStringLiteral("im.qq.com")), QStringLiteral("QQ"));
    EXPECT_EQ(site->identify(QStringLiteral("gitlab.com")), QStringLiteral("GitLab"));
    EXPECT_EQ(site->identify(QStringLiteral("stats.doubleclick.net")), std::nullopt);

    // The same bytes with another expected digest, and a changed copy, are refused.
    QTemporaryDir dir;
    QFile asset(kMonitorGeoSiteAsset);
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    QByteArray bytes = asset.readAll();
    // Flipping one bit keeps the length, so the digest is what has to catch the change.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    QFile changed(dir.filePath(QStringLiteral("dlc.dat")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(bytes);
    // Closing flushes the copy to disk before the loader opens it.
    changed.close();
    EXPECT_THROW(testing::waitOrThrow(loadMonitorGeoSite(changed.fileName())), api::FormatError);
    // The file is the genuine one and the expected digest differs, which shows that the argument
    // is really used.
    EXPECT_THROW(testing::waitOrThrow(loadMonitorGeoSite(kMonitorGeoSiteAsset, QString(64, u'a'))), api::FormatError);
    // A missing file may fail with another exception type, so any will do, but it must not end in
    // an empty result.
    EXPECT_ANY_THROW(testing::waitOrThrow(loadMonitorGeoSite(dir.filePath(QStringLiteral("missing.dat")))));
}

}  // namespace
}  // namespace ostrel::network
