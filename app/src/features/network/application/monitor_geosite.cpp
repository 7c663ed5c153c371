/*
 * Loads the site list into lookup tables and names the service of a host from them. Loading runs
 * in a background worker, which reads the file, checks its size and digest and only then decodes
 * it; the provider shares the resulting object. A lookup normalises the host, tries the cache,
 * then the exact table, then the suffix table.
 */
#include "features/network/application/monitor_geosite.h"

#include "gen/site_tags/site_tags_digest.h"

#include <client_errors.h>

#include "core/platform/crypto_calls.h"
#include "features/network/domain/background_work.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>
#include <utility>

namespace ostrel::network {

namespace {

[[noreturn]] void fail(const char *text) { throw api::FormatError(text); }

QString sha256Hex(QByteArrayView bytes)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    OSTREL_CRYPTO(SHA256)(reinterpret_cast<const unsigned char *>(bytes.data()), std::size_t(bytes.size()),
                          digest.data());
    // toHex writes lower-case digits and the comparison is case-sensitive, so an expected digest
    // must be in lower case.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), int(digest.size())).toHex());
}
}  // namespace

MonitorGeoSiteIndexes _verifiedIndexes(QByteArrayView bytes, QStringView expectedDigest)
{
    // The size is tested first, so an oversized input is never hashed.
    if (bytes.size() > kMonitorGeoSiteMaxBytes || sha256Hex(bytes) != expectedDigest)
        fail("Invalid bundled GeoSite data");
    return decodeMonitorGeoSite(bytes);
}

MonitorGeoSite::MonitorGeoSite(MonitorGeoSiteIndexes indexes) : indexes_(std::move(indexes)) {}

std::optional<QString> MonitorGeoSite::identify(const QString &host)
{
    const std::optional<QString> normalized = normalizeHost(host);
    if (!normalized)
        return std::nullopt;
    // A null pointer means the host is not in the cache; a pointer to an empty optional is a
    // remembered miss and is returned as the answer. Keys are normalised hosts, so different
    // spellings of one host share an entry.
    if (const auto *cached = cache_.find(*normalized))
        return *cached;
    std::optional<QString> label = labelOf(*normalized);
    cache_.insert(*normalized, label);
    return label;
}

std::optional<QString> MonitorGeoSite::identifyUncached(const QString &host) const
{
    const std::optional<QString> normalized = normalizeHost(host);
    return normalized ? labelOf(*normalized) : std::nullopt;
}

std::optional<QString> MonitorGeoSite::labelOf(const QString &normalized) const
{
    std::optional<QString> label;
    // An exact entry wins over any suffix entry.
    if (const auto exact = indexes_.exact.constFind(normalized); exact != indexes_.exact.constEnd()) {
        label = *exact;
    } else {
        QStringView candidate(normalized);
        // Drops one leading label per turn, so the longest matching suffix wins: "a.example.com",
        // then "example.com", then "com". The whole host is tried first, which lets a suffix entry
        // match its own domain as well.
        for (;;) {
            if (const auto found = indexes_.suffix.constFind(candidate.toString()); found != indexes_.suffix.constEnd()) {
                label = *found;
                break;
            }
            const qsizetype dot = candidate.indexOf(u'.');
            if (dot < 0)
                break;
            candidate = candidate.sliced(dot + 1);
        }
    }
    return label;
}

QCoro::Task<std::shared_ptr<MonitorGeoSite>> loadMonitorGeoSite(QString path, QString expectedDigest)
{
    if (expectedDigest.isEmpty())
        expectedDigest = QString::fromLatin1(kBundledSiteTagsDigest);
    // Read, hashed and decoded in the worker; the tables come back by value. (Tasks are held
    // in locals before they are awaited: g++ 12 mishandles temporaries in a co_await.)
    auto readAndDecode = [path, expectedDigest]() {
        QFile file(path);
        // Refuses a large file before reading it. A missing file has size 0, passes here and fails
        // at open.
        if (file.size() > kMonitorGeoSiteMaxBytes)
            fail("Invalid bundled GeoSite data");
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("site list asset unreadable");
        // One byte more than the limit, so a file that has grown since the check above still fails
        // the size test in _verifiedIndexes.
        const QByteArray bytes = file.read(kMonitorGeoSiteMaxBytes + 1);
        // The hash leaves OpenSSL state on the pool thread, which may outlive the library.
        const platform::CryptoThreadStateRelease release;
        return _verifiedIndexes(bytes, expectedDigest);
    };
    QCoro::Task<MonitorGeoSiteIndexes> work = inBackground(std::move(readAndDecode));
    MonitorGeoSiteIndexes indexes = co_await std::move(work);
    co_return std::make_shared<MonitorGeoSite>(std::move(indexes));
}

// Once nothing watches the provider the tables are let go, and the next watcher waits for a full
// load again.
const core::AsyncProvider<std::shared_ptr<MonitorGeoSite>> monitorGeoSiteProvider{
    "monitorGeoSiteProvider",
    [](core::Ref &) { return loadMonitorGeoSite(); },
    {.autoDispose = true}};

}  // namespace ostrel::network
