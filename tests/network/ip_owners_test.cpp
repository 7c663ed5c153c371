/*
 * Checks the IP owner list from raw bytes up to the live provider: looking an address up,
 * formatting an owner as text, decoding and unpacking the list, and keeping a saved copy on disk.
 * The first tests build lists in memory and pass them through the decoder. The store tests share a
 * fixture that runs a real store against the test back end, with a temporary directory and a clock
 * moved by hand. They judge a refresh by three things together: the returned pointer, the tags of
 * the requests the back end saw, and the two files on disk.
 */
#include "async_test_support.h"
#include "features/network/application/monitor_ip_owners.h"
#include "network_test_support.h"
#include "test_backend.h"
#include "vpn_engine_doubles.h"

#include <client_errors.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace ostrel::network {
namespace {

using testing::ipv4Bytes;
using testing::ipv4Number;
using testing::OwnerSpec;
using testing::ownerListBytes;
using testing::RangeSpec;
using testing::V4Block;
using testing::V6Block;

// 16 bytes: the given ones, then `fill`.
QByteArray v6(std::initializer_list<int> bytes, char fill = '\0')
{
    // Takes at most 16 bytes. With 20 01 0d b8 and the default fill this gives 2001:db8::, and
    // with a fill of ff the last address that shares those 32 bits, so one prefix yields both ends
    // of a range.
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    out += QByteArray(16 - out.size(), fill);
    return out;
}

// Owners 1..5 over nested and same-start ranges, blocks with a hole, and IPv6 /64 blocks.
MonitorIpOwnersData fixtureData()
{
    // Ranges and blocks name an owner by its place in this list, counted from 1: Outer is 1, Inner
    // 2, Short 3, Block 4 and Six 5. Number 0 means no owner.
    const std::vector<OwnerSpec> owners{
        {64500, "de", "Outer", ""},     {64501, "US", "Inner", "Google"}, {0, "", "Short", ""},
        {64503, "NL", "Block", "Zoom"}, {64504, "JP", "Six", ""}};
    // Entries go by rising start address, and of two with the same start the longer comes first.
    const std::vector<RangeSpec> ranges{
        {ipv4Bytes(10, 0, 0, 0), ipv4Bytes(10, 255, 255, 255), 1},
        {ipv4Bytes(10, 1, 0, 0), ipv4Bytes(10, 1, 255, 255), 2},    // nested: the inner one wins
        {ipv4Bytes(10, 2, 0, 0), ipv4Bytes(10, 2, 255, 255), 1},
        {ipv4Bytes(10, 2, 0, 0), ipv4Bytes(10, 2, 0, 255), 3},      // same start: the shorter wins
        {ipv4Bytes(10, 3, 0, 0), ipv4Bytes(10, 3, 0, 255), 0},      // owned by nobody
        {v6({0x20, 0x01, 0x0d, 0xb8}), v6({0x20, 0x01, 0x0d, 0xb8}, '\xff'), 5},
    };
    const std::vector<V4Block> blocks{{ipv4Number(20, 0, 0, 0), 4}, {ipv4Number(20, 0, 1, 0), 0},
                                      {ipv4Number(30, 0, 0, 0), 1}};
    // The two numbers are the upper 64 bits of the address in halves, so these are
    // 2606:4700:0:0::/64 with owner 4 and 2606:4700:0:1::/64 with none.
    const std::vector<V6Block> v6Blocks{{0x26064700, 0x00000000, 4}, {0x26064700, 0x00000001, 0}};
    // The fixture passes through the decoder, so the lookups below run on decoded tables and not
    // on hand-built ones.
    return decodeMonitorIpOwnersUnpacked(ownerListBytes(owners, ranges, blocks, v6Blocks));
}

TEST(MonitorIpOwners, LookupFollowsRangesThenBlocks)
{
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(fixtureData()));
    struct Case {
        const char *address;
        const char *owner;  // name, or "" for none
    };
    const Case cases[] = {
        {"10.9.9.9", "Outer"},
        {"10.1.2.3", "Inner"},                  // the inner of two nested ranges
        {"10.2.0.7", "Short"},                  // the shorter of two with one start
        {"10.2.1.7", "Outer"},
        {"10.3.0.1", ""},                       // a range of owner 0
        {"::ffff:10.1.0.1", "Inner"},           // IPv4-mapped: looked up as IPv4
        {"19.255.255.255", ""},                 // below the first block
        {"20.0.0.200", "Block"},
        {"20.0.1.5", ""},                       // a block of owner 0
        {"255.255.255.255", "Outer"},           // above the last start: the last block
        {"2001:db8::1", "Six"},                 // an IPv6 range
        {"2606:4700::1", "Block"},              // a /64 block...
        {"2606:4700::ffff:ffff:ffff:ffff", "Block"},  // ...whatever the last 64 bits
        {"2606:4700:0:1::", ""},
        {"2606:46ff::1", ""},                   // below the first IPv6 block
        {"1.2.3.4", ""},
        {"example.com", ""},
        {"", ""},
        {"10.1.2", ""},
        {"10.1.2.3.4", ""},
        {"fe80::1%eth0", ""},
    };
    for (const Case &c : cases) {
        // No owner and an owner without a name both compare as "" here, which is why each owner in
        // the fixture has a name.
        const auto owner = owners.lookup(QString::fromLatin1(c.address));
        EXPECT_EQ(owner ? owner->name.toStdString() : std::string(), c.owner) << c.address;
    }
    // An IPv4 range never answers for IPv6 text that is not mapped, and blanks share one entry.
    EXPECT_EQ(owners.lookup(QStringLiteral("::10.1.2.3")), std::nullopt);
    const std::size_t before = owners.cache().size();
    EXPECT_EQ(owners.lookup(QStringLiteral("  10.1.2.3 "))->name, QStringLiteral("Inner"));
    EXPECT_EQ(owners.cache().size(), before);
}

TEST(MonitorIpOwners, OwnerLineAndFlag)
{
    // A flag is two regional indicator symbols, where A is U+1F1E6. D is three further on,
    // U+1F1E9, and E four, U+1F1EA. The 2 counts code points, not UTF-16 units.
    const QString flagDE = QString::fromUcs4(U"\U0001F1E9\U0001F1EA", 2);
    // The country keeps the case it came in, "de", while the flag is the same as for "DE".
    EXPECT_EQ(monitorIpOwnerLine({64500, QStringLiteral("Example"), QStringLiteral("de"), std::nullopt}),
              QStringLiteral("Example \u00B7 ") + flagDE + QStringLiteral(" de \u00B7 AS64500"));
    // A row draws the flag as its badge and the rest as text.
    EXPECT_EQ(monitorIpOwnerText({64500, QStringLiteral("Example"), QStringLiteral("de"), std::nullopt}),
              QStringLiteral("Example \u00B7 de \u00B7 AS64500"));
    // Parts that are missing leave no separator behind: number 0, an empty name and no country
    // give an empty line.
    EXPECT_EQ(monitorIpOwnerLine({0, QString(), std::nullopt, std::nullopt}), QString());
    // "A1" is not two letters, so it is shown as text without a flag.
    EXPECT_EQ(monitorIpOwnerLine({0, QString(), QStringLiteral("A1"), std::nullopt}), QStringLiteral("A1"));
    // The service is not part of the line. It names the card, so "Zoom" does not appear here.
    EXPECT_EQ(monitorIpOwnerLine({7, QString(), std::nullopt, QStringLiteral("Zoom")}), QStringLiteral("AS7"));
    EXPECT_EQ(monitorCountryFlag(QStringLiteral(" us ")), QString::fromUcs4(U"\U0001F1FA\U0001F1F8", 2));
    EXPECT_EQ(monitorCountryFlag(QStringLiteral("USA")), QString());
}

// Returns the message of the format error, or an empty string when the bytes decode. An exception
// of another type passes through and fails the calling test.
std::string decodeError(const QByteArray &unpacked)
{
    try {
        decodeMonitorIpOwnersUnpacked(unpacked);
        return {};
    } catch (const api::FormatError &error) {
        return error.what();
    }
}

TEST(MonitorIpOwners, DecoderFormatErrors)
{
    const QByteArray empty = ownerListBytes({}, {}, {}, {});
    // Four bytes of magic, one of version and four counts of four bytes each: 4 + 1 + 16 = 21. The
    // cases below cut and extend the list at these offsets.
    ASSERT_EQ(empty.size(), 21);
    const QByteArray oneOwner = ownerListBytes({{1, "FR", "N", "S"}}, {}, {}, {});
    struct Case {
        const char *what;
        QByteArray bytes;
        std::string error;
    };
    // Literals with zero bytes inside are given with their length, since QByteArray would
    // otherwise stop at the first zero. Input too short to hold magic and version is reported as
    // no list at all, and from five bytes on a short table is "Truncated". Cutting the one-owner
    // list to 12 bytes leaves the header, the owner count (5 + 4 = 9) and three bytes of the
    // record.
    const Case cases[] = {
        {"21 bytes of empty tables", empty, ""},
        {"5 bytes", QByteArray("OIPO\x01", 5), "Truncated"},
        {"4 bytes", QByteArray("OIPO"), "Not an IP owner list"},
        {"wrong magic", QByteArray("OIPX\x01", 5) + QByteArray(16, '\0'), "Not an IP owner list"},
        {"high bytes in the magic", QByteArray("\xC3\x96IP\x01", 5) + QByteArray(16, '\0'), "Not an IP owner list"},
        {"version 2", QByteArray("OIPO\x02", 5) + QByteArray(16, '\0'), "Unknown IP owner list format"},
        {"a trailing byte", empty + QByteArray(1, '\0'), "Trailing bytes"},
        {"a cut owner", oneOwner.left(12), "Truncated"},
        {"an owner count beyond the data", QByteArray("OIPO\x01\x00\x00\x00\x03", 9) + QByteArray(20, '\0'), "Truncated"},
        {"a range of owner N + 1", ownerListBytes({{1, "", "", ""}}, {{ipv4Bytes(1, 0, 0, 0), ipv4Bytes(1, 0, 0, 9), 2}}, {}, {}),
         "Bad owner number"},
        {"a block of owner N + 1", ownerListBytes({}, {}, {{1, 1}}, {}), "Bad owner number"},
        {"an IPv6 block of owner N + 1", ownerListBytes({}, {}, {}, {{1, 0, 1}}), "Bad owner number"},
        {"a block count beyond the data", empty.left(13) + QByteArray("\x00\x00\x00\x01", 4) + QByteArray(4, '\0'), "Truncated"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeError(c.bytes), c.error) << c.what;

    // Lenient text: a bad UTF-8 name is kept with a replacement character; owner 0 is none.
    const MonitorIpOwnersData data = decodeMonitorIpOwnersUnpacked(ownerListBytes({{9, "\xFFZ", "a\xFF", ""}}, {}, {{5, 1}}, {}));
    // Slot 0 is the entry for no owner, so one owner in the list makes two in the table and an
    // owner number can be used as the index directly.
    ASSERT_EQ(data.owners.size(), 2u);
    EXPECT_EQ(data.owners[1].name, QStringLiteral("a\uFFFD"));
    EXPECT_EQ(data.owners[1].country, QStringLiteral("\uFFFDZ"));
    // An empty service text decodes to no value, not to an empty string.
    EXPECT_EQ(data.owners[1].service, std::nullopt);
    MonitorIpOwners owners(std::make_shared<const MonitorIpOwnersData>(data));
    EXPECT_EQ(owners.lookup(QStringLiteral("0.0.0.4")), std::nullopt);
}

// The limit is inclusive: a list of exactly the cap unpacks, one byte more throws. A run of equal
// bytes packs very small, so the size of the packed data says little about the size it unpacks to.
TEST(MonitorIpOwners, GunzipCapAndDamage)
{
    const QByteArray exactly(kMonitorIpOwnersMaxExpandedBytes, 'x');
    const QByteArray packed = testing::gzipBytes(exactly);
    EXPECT_EQ(monitorGunzipCapped(packed, kMonitorIpOwnersMaxExpandedBytes).size(), kMonitorIpOwnersMaxExpandedBytes);
    const QByteArray oneOver = testing::gzipBytes(exactly + 'x');
    try {
        monitorGunzipCapped(oneOver, kMonitorIpOwnersMaxExpandedBytes);
        // Reached when nothing was thrown. EXPECT_THROW would check the type but not the message,
        // hence the try block.
        ADD_FAILURE() << "one byte over the cap was unpacked";
    } catch (const api::FormatError &error) {
        EXPECT_STREQ(error.what(), "IP owner list too large once unpacked");
    }
    // A compressed list over 8 MiB is refused before unpacking; a damaged or cut stream fails.
    EXPECT_THROW(decodeMonitorIpOwners(QByteArray(kMonitorIpOwnersMaxBytes + 1, '\0')), api::FormatError);
    QByteArray damaged = testing::gzipBytes(ownerListBytes({}, {}, {}, {}));
    // The fixed gzip header takes ten bytes, so index 12 lies behind it. The exclusive or with a
    // nonzero value is sure to change the byte.
    damaged[12] = char(damaged[12] ^ 0x55);
    EXPECT_THROW(decodeMonitorIpOwners(damaged), api::FormatError);
    EXPECT_THROW(decodeMonitorIpOwners(packed.left(packed.size() / 2)), api::FormatError);
    EXPECT_THROW(decodeMonitorIpOwners(QByteArray("not gzip")), api::FormatError);
    // The counterpart to the failures above: an intact small list passes through the same call,
    // giving slot 0 and one owner.
    EXPECT_EQ(decodeMonitorIpOwners(testing::gzipBytes(ownerListBytes({{1, "", "n", ""}}, {}, {}, {}))).owners.size(), 2u);
}

// The store against the test back end, on a clock the test moves.
class MonitorIpOwnersStoreTest : public testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since serve() talks to the back end. The start time is fixed
        // because the tests compare "checked_at" as text.
        SharedBackendTest::SetUp();
        serve("first");
        now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    }

    std::shared_ptr<MonitorIpOwnersStore> makeStore()
    {
        // Directory and clock are callables that read the fixture on each call, so a test can move
        // `now` under a store that already exists. They hold `this`, so the store must not be used
        // after the fixture is gone.
        MonitorIpOwnersStore::Settings settings;
        settings.directory = [this] { return dir.filePath(QStringLiteral("ip-owners")); };
        settings.client = std::make_shared<api::IpOwnersClient>(backend->baseUrl());
        settings.now = [this] { return now; };
        return std::make_shared<MonitorIpOwnersStore>(std::move(settings));
    }

    void serve(const char *list)
    {
        // The name goes into the JSON text as it is, so it must not need escaping.
        const auto reply = backend->call("POST", QStringLiteral("/__control/ip-owners"),
                                         QByteArray("{\"list\":\"") + list + "\"}", {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200);
    }

    // The If-None-Match of each list request since the last clear ("" without one).
    std::vector<std::string> listRequests()
    {
        std::vector<std::string> tags;
        for (const auto &entry : backend->requests()) {
            if (entry["path"] != "/api/network/ip-owners")
                continue;
            std::string tag;
            for (const auto &[key, value] : entry["headers"].items()) {
                // Header names are compared without regard to case, as HTTP defines them.
                if (QString::fromStdString(key).compare(QStringLiteral("if-none-match"), Qt::CaseInsensitive) == 0)
                    tag = value.get<std::string>();
            }
            tags.push_back(tag);
        }
        // Each call empties the record, so the next one sees new requests only. Some tests call
        // this just to drop what earlier steps sent.
        backend->clearRequests();
        return tags;
    }

    // Gives null when the file cannot be opened and a discarded value when it is not JSON, since
    // parsing is told not to throw. Neither counts as an object.
    nlohmann::json meta(const MonitorIpOwnersStore &store)
    {
        QFile file(store.metaPath());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    QTemporaryDir dir;
    QDateTime now;
};

TEST_F(MonitorIpOwnersStoreTest, RefreshesAtMostDailyAndRevalidatesByTag)
{
    auto store = makeStore();
    EXPECT_EQ(testing::waitOrThrow(store->load()), nullptr);  // nothing saved yet
    const MonitorIpOwnersDataPtr fresh = testing::waitOrThrow(store->refreshIfStale());
    ASSERT_NE(fresh, nullptr);
    // One request, sent without a tag, as there was no saved copy to compare with.
    EXPECT_EQ(listRequests(), std::vector<std::string>{""});
    const nlohmann::json saved = meta(*store);
    ASSERT_TRUE(saved["etag"].is_string());
    const std::string tag = saved["etag"];
    EXPECT_EQ(saved["checked_at"], "2026-03-10T12:00:00.000Z");
    // No temporary file is left beside the list once the save is done.
    EXPECT_FALSE(QFile::exists(store->listPath() + QStringLiteral(".tmp")));

    // The saved copy names the loopback network's owner.
    const MonitorIpOwnersDataPtr loaded = testing::waitOrThrow(store->load());
    ASSERT_NE(loaded, nullptr);
    MonitorIpOwners owners(loaded);
    const auto loopback = owners.lookup(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->service, QStringLiteral("GitHub"));
    // "Loopback Test Net" is 17 characters long, so the check stops before the separator.
    EXPECT_EQ(monitorIpOwnerLine(*loopback).left(17), QStringLiteral("Loopback Test Net"));

    now = now.addSecs(23 * 3600);
    // Null means there is no new list. It comes back both when nothing was asked and after a 304,
    // so the request record has to tell the two apart.
    EXPECT_EQ(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_TRUE(listRequests().empty());

    // 24 hours: asked with the saved tag; the 304 rewrites only "checked_at".
    now = now.addSecs(3600);
    EXPECT_EQ(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_EQ(listRequests(), std::vector<std::string>{tag});
    EXPECT_EQ(meta(*store)["etag"], tag);
    EXPECT_EQ(meta(*store)["checked_at"], "2026-03-11T12:00:00.000Z");

    // A new version with a new tag is saved; a 200 without a tag stores null.
    serve("second");
    now = now.addSecs(25 * 3600);
    const MonitorIpOwnersDataPtr second = testing::waitOrThrow(store->refreshIfStale());
    ASSERT_NE(second, nullptr);
    // Five owners and slot 0.
    EXPECT_EQ(second->owners.size(), 6u);
    const std::string secondTag = meta(*store)["etag"];
    EXPECT_NE(secondTag, tag);
    // Drops the request that fetched the second list, so the last check sees just the two that
    // follow.
    listRequests();
    serve("no_etag");
    now = now.addSecs(25 * 3600);
    EXPECT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_TRUE(meta(*store)["etag"].is_null());
    now = now.addSecs(25 * 3600);
    // Only the request matters here: with a null tag saved, it must go out without one. The
    // earlier request still carried the second list's tag.
    testing::waitOrThrow(store->refreshIfStale());
    EXPECT_EQ(listRequests(), (std::vector<std::string>{secondTag, ""}));
}

TEST_F(MonitorIpOwnersStoreTest, BadCopiesAndAnswersLeaveNoTornFiles)
{
    auto store = makeStore();
    ASSERT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    const nlohmann::json good = meta(*store);
    listRequests();

    // A damaged gzip from the server is never written; an oversize list is refused.
    serve("damaged");
    now = now.addSecs(48 * 3600);
    EXPECT_EQ(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    // Equal as a whole, so "checked_at" has not moved either. The copy stays due, and the next
    // refresh asks again without the clock being moved.
    EXPECT_EQ(meta(*store), good);
    EXPECT_NE(testing::waitOrThrow(store->load()), nullptr);
    serve("first");
    backend->addFault({{"path", "/api/network/ip-owners"}, {"mode", "big_body"}, {"bytes", kMonitorIpOwnersMaxBytes + 1}});
    EXPECT_EQ(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_EQ(meta(*store), good);
    // Has to come before the next refresh, which needs a normal answer.
    backend->clearFaults();
    listRequests();

    // A damaged saved copy is dropped with its meta file; the next refresh asks without a tag.
    QFile list(store->listPath());
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Starts with the two magic bytes of gzip, but what follows is no valid stream.
    list.write("\x1f\x8b garbage");
    list.close();
    EXPECT_EQ(testing::waitOrThrow(store->load()), nullptr);
    EXPECT_FALSE(QFile::exists(store->listPath()));
    // A tag kept without its list would bring a 304 and no data, so both files go together.
    EXPECT_FALSE(QFile::exists(store->metaPath()));
    ASSERT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_EQ(listRequests(), std::vector<std::string>{""});

    // A meta file without its list: asked without a tag.
    QFile::remove(store->listPath());
    // One hour is far below the 24, so it is the missing list, not the age, that causes the
    // request.
    now = now.addSecs(3600);
    ASSERT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
    EXPECT_EQ(listRequests(), std::vector<std::string>{""});
}

// A meta file that is not a JSON object counts as an empty one: the list is fetched again
// without a tag, and the meta file written anew.
TEST_F(MonitorIpOwnersStoreTest, AnUnreadableMetaFileCountsAsEmpty)
{
    for (const char *damaged : {"not json", "[]", "\"checked_at\"", ""}) {
        SCOPED_TRACE(damaged);
        // Each round starts without a saved copy, so the first refresh always fetches and writes
        // both files.
        QDir(dir.filePath(QStringLiteral("ip-owners"))).removeRecursively();
        auto store = makeStore();
        ASSERT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
        listRequests();
        QFile metaFile(store->metaPath());
        ASSERT_TRUE(metaFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        metaFile.write(damaged);
        metaFile.close();

        // The clock has not moved since the first refresh. With a readable meta file this would be
        // a fresh copy and no request would follow.
        EXPECT_NE(testing::waitOrThrow(store->refreshIfStale()), nullptr);
        EXPECT_EQ(listRequests(), std::vector<std::string>{""});
        EXPECT_TRUE(meta(*store).is_object());
        EXPECT_EQ(meta(*store)["checked_at"], "2026-03-10T12:00:00.000Z");
    }
}

TEST_F(MonitorIpOwnersStoreTest, TwoRefreshesAtOnceSendOneRequest)
{
    auto store = makeStore();
    // Both are started before either is awaited, so the second call finds the first still under
    // way.
    auto first = store->refreshIfStale();
    auto second = store->refreshIfStale();
    const MonitorIpOwnersDataPtr a = testing::waitOrThrow(std::move(first));
    const MonitorIpOwnersDataPtr b = testing::waitOrThrow(std::move(second));
    EXPECT_NE(a, nullptr);
    // This compares pointers: both callers hold the same object, not two equal ones.
    EXPECT_EQ(a, b);
    EXPECT_EQ(listRequests().size(), 1u);
}

TEST_F(MonitorIpOwnersStoreTest, ProviderRebuildsOnceANewListIsSaved)
{
    auto store = makeStore();
    core::ProviderContainer container({monitorIpOwnersStoreProvider.overrideWithValue(store)});
    // The subscription keeps the provider in use while it rebuilds. Declared after the container,
    // it is also released before it.
    auto subscription = container.listen(monitorIpOwnersProvider, [](const auto &) {});
    // The first build has no copy; its refresh saves one and the rebuild loads it.
    ASSERT_TRUE(testing::waitUntil([&] {
        // A finished build with a null value is the state before the first list is saved, so both
        // conditions are needed.
        const auto value = container.read(monitorIpOwnersProvider);
        return value.hasValue() && value.value() != nullptr;
    }));
    const auto owners = container.read(monitorIpOwnersProvider).value();
    EXPECT_EQ(owners->lookup(QStringLiteral("127.1.2.3"))->service, QStringLiteral("GitHub"));
    // Lets pending work run first, so that a second request started by the rebuild would show in
    // the count.
    testing::settleEvents();
    EXPECT_EQ(listRequests().size(), 1u);  // the rebuild found the copy fresh
}

}  // namespace
}  // namespace ostrel::network
