/*
 * Maps platforms to their names, and reads and writes the version record of one platform. Reading
 * folds three possible address members into one field, and writing puts that field back as "url".
 */
#include "app_config_models.h"

#include "util/record_read.h"

namespace ostrel::api {

QString platformName(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::ios: return QStringLiteral("ios");
    case AppPlatform::android: return QStringLiteral("android");
    case AppPlatform::macos: return QStringLiteral("macos");
    case AppPlatform::windows: return QStringLiteral("windows");
    case AppPlatform::linux: return QStringLiteral("linux");
    }
    // Reached only by a value outside the enumerators; the caller then gets a null string.
    return {};
}

QString toString(AppPlatform platform) { return QStringLiteral("AppPlatform.") + platformName(platform); }

AppVersionInfo AppVersionInfo::fromJson(const Json &object)
{
    AppVersionInfo info;
    info.platform = trimmedText(object, "platform").value_or(QString());
    info.latest = trimmedText(object, "latest").value_or(QString());
    info.minSupported = trimmedText(object, "min_supported").value_or(QString());
    info.forceUpdate = boolIfBool(object, "force_update").value_or(false);
    // The assignment also resets the field on each failed try, so it stays unset when no key has a
    // text. With "store_url" and "download_url" both given, the loop stops at "store_url".
    for (const char *key : {"url", "store_url", "download_url"}) {
        if ((info.url = trimmedText(object, key)))
            break;
    }
    info.notes = trimmedText(object, "notes");
    return info;
}

Json AppVersionInfo::toJson() const
{
    Json json{{"platform", platform.toStdString()},
              {"latest", latest.toStdString()},
              {"min_supported", minSupported.toStdString()},
              {"force_update", forceUpdate}};
    // An unset member is left out rather than written as null.
    if (url)
        json["url"] = url->toStdString();
    if (notes)
        json["notes"] = notes->toStdString();
    return json;
}

}  // namespace ostrel::api
