/*
 * Covers how an API host is chosen and remembered. resolveApiCandidates turns configured and
 * run-time hosts into an ordered list; ApiHostResolver keeps an index into such a list, moves on
 * when a host fails and stores the origin of the current one, from which the next start picks up
 * again. That pick compares origins, so the tests of isSameOrigin and originText describe what it
 * rests on. webOrigin applies a similar loopback rule to the web address.
 */
#include "api_host_resolver.h"
#include "api_origin.h"

#include <ostrel/build_settings.h>

#include <gtest/gtest.h>

using namespace ostrel::api;

namespace {
QList<QUrl> urls(std::initializer_list<const char *> texts)
{
    QList<QUrl> out;
    for (const char *text : texts)
        out.append(QUrl(QString::fromUtf8(text)));
    return out;
}

QStringList texts(const QList<QUrl> &list)
{
    QStringList out;
    for (const QUrl &url : list)
        out.append(url.toString());
    return out;
}

ApiHostSettings settingsWith(QStringList hosts)
{
    ApiHostSettings settings;
    settings.hosts = std::move(hosts);
    settings.productDomains = {"ostrel.app", "ostrel.net"};
    settings.fallback = "https://api.ostrel.app/api";
    return settings;
}

// Three different origins in failover order: index 0 leads to 1, 1 to 2, and 2 back to 0.
const QList<QUrl> kThree = urls({"https://a.ostrel.app/api", "https://b.ostrel.app/api", "https://c.ostrel.net/api"});
}  // namespace

TEST(ApiOriginTest, SameOrigin)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // Scheme and host compare without regard to case, and a missing port equals the scheme's
    // default, 443 for https and 80 for http. Path, query and user info do not count. Another
    // scheme or port is another origin, even on the same host.
    const Case cases[] = {
        {"https://api.ostrel.app/api", "https://api.ostrel.app/other?q=1", true},
        {"https://API.Ostrel.APP/api", "https://api.ostrel.app", true},
        {"HTTPS://api.ostrel.app", "https://api.ostrel.app", true},
        {"https://api.ostrel.app", "https://api.ostrel.app:443/x", true},
        {"http://api.ostrel.app", "http://api.ostrel.app:80", true},
        {"http://api.ostrel.app", "https://api.ostrel.app", false},
        {"https://api.ostrel.app", "https://api.ostrel.app:8443", false},
        {"https://user:pw@api.ostrel.app", "https://api.ostrel.app", true},
        {"http://127.0.0.1:8080/api", "http://127.0.0.1:8081/api", false},
        {"http://127.0.0.1:80", "http://127.0.0.1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(isSameOrigin(QUrl(c.a), QUrl(c.b)), c.same);
    }
}

TEST(ApiOriginTest, OriginText)
{
    // A default port is dropped, so equal origins get one text and can be compared as stored
    // strings. Any other port stays, and an IPv6 host keeps its brackets.
    EXPECT_EQ(originText(QUrl("https://api.ostrel.app/api")), "https://api.ostrel.app");
    EXPECT_EQ(originText(QUrl("https://api.ostrel.app:443/api")), "https://api.ostrel.app");
    EXPECT_EQ(originText(QUrl("https://api.ostrel.app:8443/api?x=1")), "https://api.ostrel.app:8443");
    EXPECT_EQ(originText(QUrl("http://127.0.0.1:8080/api")), "http://127.0.0.1:8080");
    EXPECT_EQ(originText(QUrl("http://[::1]:9000/api")), "http://[::1]:9000");
}

TEST(ResolveApiCandidatesTest, DomainRuleAndPaths)
{
    struct Case {
        QStringList hosts;
        QStringList expected;
    };
    // A host stays only with https and a name that is a product domain or lies below one. The
    // match has to start at a dot, so notostrel.app fails, and it has to be at the end, so
    // ostrel.app.evil.com fails too. An empty path or a lone slash becomes /api, while /v2 is
    // kept. The fallback is used only when no entry survives; in the last row the ftp entry is
    // dropped and nothing takes its place.
    const Case cases[] = {
        {{"  "}, {"https://api.ostrel.app/api"}},
        {{"http://api.ostrel.app/api"}, {"https://api.ostrel.app/api"}},
        {{"https://api.elsewhere.com/api"}, {"https://api.ostrel.app/api"}},
        {{"https://notostrel.app/api"}, {"https://api.ostrel.app/api"}},
        {{"https://ostrel.app.evil.com/api"}, {"https://api.ostrel.app/api"}},
        {{"https:///api"}, {"https://api.ostrel.app/api"}},
        {{"https://eu.ostrel.app"}, {"https://eu.ostrel.app/api"}},
        {{"https://eu.ostrel.app/"}, {"https://eu.ostrel.app/api"}},
        {{"https://eu.ostrel.app/v2"}, {"https://eu.ostrel.app/v2"}},
        {{"  https://ostrel.net/api  ", "", "https://API.OSTREL.APP/api"}, {"https://ostrel.net/api", "https://api.ostrel.app/api"}},
        {{"https://x.y.ostrel.net:8443/api", "ftp://ostrel.app/api"}, {"https://x.y.ostrel.net:8443/api"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hosts.join(';').toStdString());
        EXPECT_EQ(texts(resolveApiCandidates(settingsWith(c.hosts))), c.expected);
    }
}

TEST(ResolveApiCandidatesTest, LoopbackHostsGivenAtRunTime)
{
    struct Case {
        bool allowed;
        QStringList runtime;
        QStringList expected;
    };
    const QStringList build = {"https://api.ostrel.app/api"};
    const Case cases[] = {
        {true, {"http://127.0.0.1:8080", "http://localhost:9/api"}, {"http://127.0.0.1:8080/api", "http://localhost:9/api"}},
        {true, {"http://127.5.6.7:1/api", "http://[::1]:2/api", "https://127.0.0.1:3/api"},
         {"http://127.5.6.7:1/api", "http://[::1]:2/api", "https://127.0.0.1:3/api"}},
        {true, {"http://192.168.1.1/api", "http://localhost.evil.com/api", "http://128.0.0.1/api"}, build},
        {true, {"http://127.0.0.1:8080/api", "http://10.0.0.1/api", "https://eu.ostrel.app/api"},
         {"http://127.0.0.1:8080/api", "https://eu.ostrel.app/api"}},
        {true, {"ftp://127.0.0.1/api"}, build},
        {false, {"http://127.0.0.1:8080/api"}, build},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.runtime.join(';').toStdString());
        ApiHostSettings settings = settingsWith(build);
        settings.allowLoopbackHosts = c.allowed;
        settings.runtimeHosts = c.runtime;
        EXPECT_EQ(texts(resolveApiCandidates(settings)), c.expected);
    }
}

TEST(ResolveApiCandidatesTest, BuildSettingsOfThisBuild)
{
    // Without an argument the settings compiled into this build apply, so the checks name no
    // particular host.
    const QList<QUrl> candidates = resolveApiCandidates();
    ASSERT_FALSE(candidates.isEmpty());
    for (const QUrl &url : candidates)
        EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(productWebOrigin().scheme(), "https");
}

TEST(ResolveApiCandidatesTest, RunTimeHostsOfThisBuild)
{
    // The environment belongs to the whole process, so the old value has to be put back. Whether
    // it was set is kept separately, because an unset variable and an empty one both read as empty
    // through qgetenv.
    const bool wasSet = qEnvironmentVariableIsSet("OSTREL_API_HOSTS");
    const QByteArray saved = qgetenv("OSTREL_API_HOSTS");
    qputenv("OSTREL_API_HOSTS", " http://127.0.0.1:5555 ; http://10.1.2.3/api ");
    const QList<QUrl> candidates = resolveApiCandidates();
    if (ostrel::build::kAllowLoopbackHosts)
        EXPECT_EQ(texts(candidates), QStringList({"http://127.0.0.1:5555/api"}));
    else
        EXPECT_FALSE(texts(candidates).contains("http://127.0.0.1:5555/api"));
    // The checks above use EXPECT, which does not leave the function, so this restoring step is
    // still reached when one fails. With an ASSERT there, later tests could see the changed
    // variable.
    if (wasSet)
        qputenv("OSTREL_API_HOSTS", saved);
    else
        qunsetenv("OSTREL_API_HOSTS");
}

TEST(WebOriginTest, ALoopbackOriginGivenAtRunTimeOnlyWhereTheBuildAdmitsIt)
{
    struct Case {
        bool allowLoopback;
        QString runtime;
        QString origin;  // empty: the product's
    };
    const Case cases[] = {
        {true, "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {true, " http://localhost:9000 ", "http://localhost:9000"},
        {true, "http://[::1]:9000", "http://[::1]:9000"},
        {false, "http://127.0.0.1:8080", ""},
        {true, "", ""},
        {true, "https://evil.example", ""},
        {true, "http://127.0.0.1.evil.example", ""},
        {true, "file:///etc", ""},
        {true, "not a url at all", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.runtime.toStdString());
        EXPECT_EQ(webOrigin(c.allowLoopback, c.runtime), c.origin.isEmpty() ? productWebOrigin() : QUrl(c.origin));
    }
}

TEST(ApiHostResolverTest, HydratesFromTheStoredOrigin)
{
    struct Case {
        std::optional<QString> stored;
        int index;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {"", 0},
        {"https://b.ostrel.app", 1},
        {"https://B.ostrel.app:443", 1},
        {"https://c.ostrel.net/some/path", 2},
        {"http://b.ostrel.app", 0},
        {"https://b.ostrel.app:8443", 0},
        {"not a url at all", 0},
        {"https://d.ostrel.app", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or("<none>").toStdString());
        auto store = std::make_shared<InMemoryHostStore>();
        // The write has to finish before the resolver is built, since its index is expected to be
        // right straight after construction. No entry at all and an empty one are separate cases.
        if (c.stored)
            QCoro::waitFor(store->writeString(kLastGoodHostKey, *c.stored));
        ApiHostResolver resolver(kThree, store);
        EXPECT_EQ(resolver.index(), c.index);
        EXPECT_EQ(resolver.current(), kThree[c.index]);
    }
}

TEST(ApiHostResolverTest, AdvanceWrapsAndStoresTheNewHost)
{
    auto store = std::make_shared<InMemoryHostStore>();
    ApiHostResolver resolver(kThree, store);
    // The argument is the index of the host that the caller's request failed on, not the one to go
    // to.
    EXPECT_TRUE(resolver.advance(0));
    EXPECT_EQ(resolver.index(), 1);
    // Only the origin is stored, without the /api path of the candidate.
    EXPECT_EQ(store->readString(kLastGoodHostKey), "https://b.ostrel.app");
    EXPECT_TRUE(resolver.advance(1));
    EXPECT_TRUE(resolver.advance(2));
    EXPECT_EQ(resolver.index(), 0);
    EXPECT_EQ(store->readString(kLastGoodHostKey), "https://a.ostrel.app");
}

TEST(ApiHostResolverTest, AdvanceOnAStaleIndexDoesNotMove)
{
    auto store = std::make_shared<InMemoryHostStore>();
    ApiHostResolver resolver(kThree, store);
    // Two requests failed on host 0 at once: only the first moves the index.
    EXPECT_TRUE(resolver.advance(0));
    // The index passed, 0, is no longer the current one, 1, so the call changes nothing. Moving
    // again would skip host 1 without trying it.
    EXPECT_FALSE(resolver.advance(0));
    EXPECT_EQ(resolver.index(), 1);
    // The stale call must not touch the store either.
    EXPECT_EQ(store->writeCount(), 1);
}

TEST(ApiHostResolverTest, MarkCurrentGoodWritesOnlyAChange)
{
    auto store = std::make_shared<InMemoryHostStore>();
    ApiHostResolver resolver(kThree, store);
    // The store is still empty, so the first call writes even though the index has not moved; the
    // second finds the same text and writes nothing.
    resolver.markCurrentGood();
    resolver.markCurrentGood();
    EXPECT_EQ(store->readString(kLastGoodHostKey), "https://a.ostrel.app");
    EXPECT_EQ(store->writeCount(), 1);

    // A stored text in another spelling of the same origin is rewritten once.
    auto spelled = std::make_shared<InMemoryHostStore>();
    QCoro::waitFor(spelled->writeString(kLastGoodHostKey, "https://b.ostrel.app:443"));
    ApiHostResolver second(kThree, spelled);
    second.markCurrentGood();
    second.markCurrentGood();
    EXPECT_EQ(spelled->readString(kLastGoodHostKey), "https://b.ostrel.app");
    // One of the two writes is the setup above, which leaves one for the resolver.
    EXPECT_EQ(spelled->writeCount(), 2);

    // Already stored as is: nothing to write.
    auto same = std::make_shared<InMemoryHostStore>();
    QCoro::waitFor(same->writeString(kLastGoodHostKey, "https://c.ostrel.net"));
    ApiHostResolver third(kThree, same);
    third.markCurrentGood();
    // This one write is the setup's own.
    EXPECT_EQ(same->writeCount(), 1);
}

// A store whose next writes fail.
class FailingHostStore : public InMemoryHostStore {
public:
    QCoro::Task<> writeString(const QString &key, const QString &value) override
    {
        // Counted before the throw, so that failed tries show up as well.
        ++attempts;
        if (failures > 0) {
            --failures;
            throw std::runtime_error("disk full");
        }
        co_await InMemoryHostStore::writeString(key, value);
    }
    int failures = 0;
    int attempts = 0;
};

TEST(ApiHostResolverTest, AFailedWriteIsTriedAgainByTheNextMark)
{
    auto store = std::make_shared<FailingHostStore>();
    store->failures = 1;
    ApiHostResolver resolver(kThree, store);
    // The store's exception must not come out of advance. The index still moves to host b; only
    // the memory of it is missing.
    resolver.advance(0);  // the write of b fails
    EXPECT_EQ(store->attempts, 1);
    EXPECT_FALSE(store->readString(kLastGoodHostKey));
    // The resolver must not take the failed text for stored, or this call would see no change and
    // b would be forgotten at the next start.
    resolver.markCurrentGood();
    EXPECT_EQ(store->attempts, 2);
    EXPECT_EQ(store->readString(kLastGoodHostKey), "https://b.ostrel.app");
    resolver.markCurrentGood();  // now stored: nothing more to write
    EXPECT_EQ(store->attempts, 2);
}

TEST(ApiHostResolverTest, StoredOriginNamesANonDefaultPort)
{
    auto store = std::make_shared<InMemoryHostStore>();
    // Both hosts share one address and differ only in the port. Without the port in the stored
    // text, a restart could not tell them apart.
    ApiHostResolver resolver(urls({"http://127.0.0.1:1111/api", "http://127.0.0.1:2222/api"}), store);
    resolver.advance(0);
    EXPECT_EQ(store->readString(kLastGoodHostKey), "http://127.0.0.1:2222");
    // Stands for a new start over the same store and list: it finds the origin ending in 2222 and
    // begins at index 1.
    ApiHostResolver restarted(urls({"http://127.0.0.1:1111/api", "http://127.0.0.1:2222/api"}), store);
    EXPECT_EQ(restarted.index(), 1);
}
