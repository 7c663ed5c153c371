#pragma once

#include "util/json_read.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace ostrel::api {

// The platform whose latest version is asked for; this build asks for `windows`.
enum class AppPlatform { ios, android, macos, windows, linux };
QString platformName(AppPlatform platform);  // "windows", the query value
QString toString(AppPlatform platform);      // "AppPlatform.windows"

// The latest released version for one platform. Texts are trimmed and count as missing
// when not texts or empty; the read never fails.
struct AppVersionInfo {
    QString platform;
    QString latest;
    QString minSupported;
    bool forceUpdate = false;
    std::optional<QString> url;  // "url", else "store_url", else "download_url"
    std::optional<QString> notes;

    static AppVersionInfo fromJson(const Json &object);
    // "platform", "latest", "min_supported", "force_update"; "url" and "notes" when set.
    Json toJson() const;
};

// The server sent a version, with the answer's entity tag (bare: no "W/", no quotes).
struct AppVersionModified {
    AppVersionInfo info;
    std::optional<QString> etag;
};

// The server answered 304: the caller keeps what it had.
struct AppVersionNotModified {};

using AppVersionResult = std::variant<AppVersionModified, AppVersionNotModified>;

// Feature key to on or off, in the server's order.
using AppFeatureMap = QList<QPair<QString, bool>>;

}  // namespace ostrel::api
