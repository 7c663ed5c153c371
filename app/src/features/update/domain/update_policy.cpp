/*
 * Decides from version texts whether an update is due, and which address leads to it. The policy
 * comes from parsing the installed, latest and minimum versions into number lists and comparing
 * them, and a text that does not parse leads to no update. The destination takes the answer's own
 * address only after isAllowed() accepts it, and otherwise builds one from the build settings.
 */
#include "features/update/domain/update_policy.h"

#include <ostrel/build_settings.h>

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

namespace ostrel::update {

namespace {

QString setting(std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

QString webDomain() { return QUrl(setting(build::kWebOrigin)).host().toLower(); }

}  // namespace

// "2.4.1-beta+7" is cut to "2.4.1" and gives 2, 4, 1. "-1" is cut to nothing and gives none.
std::optional<QList<qint64>> UpdatePolicyResolver::parseVersion(const QString &text)
{
    QString core = text.trimmed();
    const qsizetype cut = core.indexOf(QRegularExpression(QStringLiteral("[-+]")));
    if (cut >= 0)
        core.truncate(cut);
    if (core.isEmpty())
        return std::nullopt;
    QList<qint64> numbers;
    for (const QString &part : core.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part) {
            // isDigit() also accepts the digits of other scripts, so the range is limited to
            // ASCII.
            if (!c.isDigit() || c.unicode() > 0x7F)
                return std::nullopt;
        }
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        // A number beyond the 64-bit range ends here.
        if (!ok)
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

// 1.2 equals 1.2.0, and 1.10 is above 1.9 because positions compare as numbers, not as text.
int UpdatePolicyResolver::compare(const QList<qint64> &a, const QList<qint64> &b)
{
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 left = i < a.size() ? a[i] : 0;
        const qint64 right = i < b.size() ? b[i] : 0;
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

UpdatePolicy UpdatePolicyResolver::resolve(const QString &installed, const api::AppVersionInfo &info)
{
    const auto mine = parseVersion(installed);
    const auto latest = parseVersion(info.latest);
    const auto minimum = parseVersion(info.minSupported);
    if (!mine || !latest || !minimum)
        return UpdatePolicy::none;
    // The minimum is tested first, so falling below it forces the update whatever forceUpdate
    // says. A version equal to the minimum is not below it and goes on to the next test.
    if (compare(*mine, *minimum) < 0)
        return UpdatePolicy::forced;
    if (compare(*mine, *latest) < 0)
        return info.forceUpdate ? UpdatePolicy::forced : UpdatePolicy::suggested;
    return UpdatePolicy::none;
}

QUrl UpdateDestination::resolve(api::AppPlatform platform, const std::optional<api::AppVersionInfo> &info)
{
    if (info && info->url && isAllowed(*info->url))
        return QUrl(*info->url);
    const QString web = setting(build::kWebOrigin);
    switch (platform) {
    case api::AppPlatform::ios:
        return QUrl(QStringLiteral("https://%1/app/ostrel").arg(setting(build::kAppStoreHosts.front())));
    case api::AppPlatform::android: {
        QUrl url(QStringLiteral("https://%1/store/apps/details").arg(setting(build::kPlayStoreHost)));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), setting(build::kAndroidPackageId));
        url.setQuery(query);
        return url;
    }
    case api::AppPlatform::macos:
        return QUrl(web + QStringLiteral("/download/macos"));
    case api::AppPlatform::windows:
        return QUrl(web + QStringLiteral("/download/windows"));
    case api::AppPlatform::linux:
        return QUrl(web + QStringLiteral("/download/linux"));
    }
    // Reached for a platform value outside the cases above.
    return QUrl(web);
}

bool UpdateDestination::isAllowed(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    // QUrl gives -1 when the address names no port.
    if (url.port() != -1 && url.port() != 443)
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    QStringList hosts;
    for (const std::string_view store : build::kAppStoreHosts)
        hosts.append(setting(store).toLower());
    hosts.append(setting(build::kPlayStoreHost).toLower());
    const QString domain = webDomain();
    hosts.append(domain);
    // The leading dot lets "dl.shop.example" match the domain "shop.example" while
    // "myshop.example" does not. An empty domain would leave a bare dot as the suffix, so that
    // test is skipped; store hosts must match in full.
    return hosts.contains(host) || (!domain.isEmpty() && host.endsWith(QLatin1Char('.') + domain));
}

}  // namespace ostrel::update
