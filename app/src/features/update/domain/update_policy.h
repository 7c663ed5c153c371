#pragma once

#include <models/app_config_models.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel::update {

enum class UpdatePolicy { none, suggested, forced };

// How the installed version compares with the back end's answer.
struct UpdatePolicyResolver {
    // Trimmed, cut at the first "-" or "+", then whole numbers of at least 0 between dots;
    // none for anything else ("", "1..2", "1.x").
    static std::optional<QList<qint64>> parseVersion(const QString &text);
    // Position by position over the longer list, a missing position counting as 0.
    static int compare(const QList<qint64> &a, const QList<qint64> &b);
    // None when the installed version, latest or min_supported does not parse; forced below
    // min_supported; below latest forced with force_update, else suggested.
    static UpdatePolicy resolve(const QString &installed, const api::AppVersionInfo &info);
};

// Where the update buttons lead: the answer's url when it is allowed, else the platform's
// page (the product web site's download page on the desktops).
struct UpdateDestination {
    static QUrl resolve(api::AppPlatform platform, const std::optional<api::AppVersionInfo> &info);
    // https only, no user information, no port but 443, and a host of the app stores, the
    // product web site's domain or a sub-domain of it.
    static bool isAllowed(const QString &address);
};

}  // namespace ostrel::update
