/*
 * Decides which API hosts may be used and which one is current. Settings come from the build and,
 * where loopback hosts are allowed, from the environment; resolveApiCandidates filters them into
 * an ordered list of the kind ApiHostResolver takes. The resolver starts at the stored host if it
 * is still a candidate, moves round the list on reported failures and saves its choice in the
 * background. Its index, the closed flag and the shared stored text link these calls.
 */
#include "api_host_resolver.h"

#include "api_origin.h"

#include <ostrel/build_settings.h>

#include <QDebug>
#include <QHostAddress>

namespace ostrel::api {

namespace {
// The size is passed along because a string_view need not end in a zero byte.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Trimmed, parsed, with a host, and "/api" as path when it has none.
std::optional<QUrl> parseCandidate(const QString &entry)
{
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode refuses a malformed entry, where the default mode would try to repair it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // A lone "/" counts as no path; an entry with "/v2" keeps it.
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(QStringLiteral("/api"));
    return url;
}

bool inProductDomains(const QUrl &url, const QStringList &domains)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    for (const QString &domain : domains) {
        const QString d = domain.toLower();
        // The added dot makes the match end at a label: for "example.org", "api.example.org"
        // passes and "myexample.org" does not. An empty domain is skipped, since its lone dot
        // would match a host written with a trailing one.
        if (!d.isEmpty() && (host == d || host.endsWith(QLatin1Char('.') + d)))
            return true;
    }
    return false;
}

bool isLoopbackHost(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // setAddress parses an address literal and looks no name up, so a name other than "localhost"
    // fails here whatever it resolves to.
    return address.setAddress(host) && address.isLoopback();
}

// Not awaited: the write runs on by itself and holds the store until it is done. A failed
// write is logged and forgotten from `stored`, so the next mark or move writes again; the
// run goes on with the index in memory.
QCoro::Task<> writeDetached(std::shared_ptr<HostStore> store, QString origin,
                            std::shared_ptr<std::optional<QString>> stored)
{
    try {
        co_await store->writeString(kLastGoodHostKey, origin);
        co_return;
    } catch (const std::exception &error) {
        qWarning().noquote() << "[api] could not store the last good API host:" << error.what();
    } catch (...) {
        qWarning().noquote() << "[api] could not store the last good API host";
    }
    // Cleared only if the text is still this write's own. If the write of A fails after advance()
    // has stored B, B must stay.
    if (*stored == origin)
        stored->reset();
}

// Keeps the order of the entries, which is the order in which hosts are tried. An entry that does
// not parse is skipped silently; one that parses but is not admitted is logged.
QList<QUrl> admitted(const QStringList &entries, const QStringList &domains, bool loopbackToo)
{
    QList<QUrl> out;
    for (const QString &entry : entries) {
        const auto url = parseCandidate(entry);
        if (!url)
            continue;
        if (inProductDomains(*url, domains) || (loopbackToo && isLoopbackHost(*url)))
            out.append(*url);
        else
            qWarning().noquote() << "[api] API host not admitted:" << url->toString(QUrl::RemoveUserInfo);
    }
    return out;
}
}  // namespace

ApiHostSettings ApiHostSettings::fromBuild()
{
    ApiHostSettings settings;
    for (const auto host : build::kApiHosts)
        settings.hosts.append(fromView(host));
    for (const auto domain : build::kProductDomains)
        settings.productDomains.append(fromView(domain));
    settings.fallback = fromView(build::kApiFallback);
    settings.allowLoopbackHosts = build::kAllowLoopbackHosts;
    // The variable is read only in builds that allow loopback hosts. Empty parts are dropped, so
    // "a;;b" gives two entries.
    if (settings.allowLoopbackHosts)
        settings.runtimeHosts = qEnvironmentVariable("OSTREL_API_HOSTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return settings;
}

QList<QUrl> resolveApiCandidates(const ApiHostSettings &settings)
{
    if (settings.allowLoopbackHosts && !settings.runtimeHosts.isEmpty()) {
        // Runtime hosts replace the built ones and are not added to them. If none is admitted, the
        // built list is used as though none had been given.
        auto runtime = admitted(settings.runtimeHosts, settings.productDomains, true);
        if (!runtime.isEmpty())
            return runtime;
    }
    auto built = admitted(settings.hosts, settings.productDomains, false);
    if (!built.isEmpty())
        return built;
    // value_or keeps one entry even when the fallback does not parse as a candidate, so the
    // returned list is never empty.
    return {parseCandidate(settings.fallback).value_or(QUrl(settings.fallback))};
}

QList<QUrl> resolveApiCandidates() { return resolveApiCandidates(ApiHostSettings::fromBuild()); }

QUrl productWebOrigin() { return QUrl(fromView(build::kWebOrigin)); }

QUrl webOrigin(bool allowLoopbackHosts, const QString &runtimeOrigin)
{
    if (allowLoopbackHosts) {
        const QUrl runtime(runtimeOrigin.trimmed(), QUrl::StrictMode);
        // Only a loopback address can take the place of the product's origin; other values are
        // ignored.
        if (runtime.isValid() && isLoopbackHost(runtime))
            return runtime;
    }
    return productWebOrigin();
}

QUrl webOrigin() { return webOrigin(build::kAllowLoopbackHosts, qEnvironmentVariable("OSTREL_WEB_ORIGIN")); }

bool isProductWebAddress(const QUrl &url, const ApiHostSettings &settings)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return inProductDomains(url, settings.productDomains) || (settings.allowLoopbackHosts && isLoopbackHost(url));
}

bool isProductWebAddress(const QUrl &url)
{
    // Made on the first call and reused, which spares converting the build's lists for each
    // address checked.
    static const ApiHostSettings settings = ApiHostSettings::fromBuild();
    return isProductWebAddress(url, settings);
}

ApiHostResolver::ApiHostResolver(QList<QUrl> candidates, std::shared_ptr<HostStore> store)
    : candidates_(std::move(candidates)), store_(std::move(store))
{
    if (!store_)
        return;
    *stored_ = store_->readString(kLastGoodHostKey);
    if (!*stored_ || (*stored_)->isEmpty())
        return;
    const QUrl last(**stored_, QUrl::StrictMode);
    if (!last.isValid() || last.host().isEmpty())
        return;
    // The stored origin only selects a place in the list and never adds a host; without a match
    // index_ keeps its initial value.
    for (int i = 0; i < candidates_.size(); ++i) {
        if (isSameOrigin(candidates_[i], last)) {
            index_ = i;
            return;
        }
    }
}

QUrl ApiHostResolver::current() const { return candidates_.isEmpty() ? QUrl() : candidates_[index_]; }

void ApiHostResolver::markCurrentGood() { storeCurrent(); }

bool ApiHostResolver::advance(int failedIndex)
{
    // `failedIndex` is the index the failed request used. If two requests fail at index 0, the
    // first moves to 1 and the second, finding 0 is no longer current, returns false instead of
    // skipping host 1.
    if (candidates_.isEmpty() || failedIndex != index_)
        return false;
    // Wraps round: with three candidates 2 is followed by 0. With a single one the index stays 0
    // and the result is still true.
    index_ = (index_ + 1) % int(candidates_.size());
    storeCurrent();
    return true;
}

// Stops later writes only; one under way holds the store itself and runs to its end.
void ApiHostResolver::close() { closed_ = true; }

void ApiHostResolver::storeCurrent()
{
    if (closed_ || !store_ || candidates_.isEmpty())
        return;
    const QString origin = originText(current());
    // An unchanged origin is not written again, so markCurrentGood can be called after each good
    // request at little cost.
    if (*stored_ == origin)
        return;
    *stored_ = origin;  // set now, so that requests meanwhile do not write it again
    // The task gets copies of the shared pointers and not `this`, so the resolver may be destroyed
    // before the write ends.
    writeDetached(store_, origin, stored_);
}

}  // namespace ostrel::api
