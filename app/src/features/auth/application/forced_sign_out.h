#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace ostrel::auth {

// The preference that keeps the time and reason of the last forced sign-out (not a secret).
inline const QString kLastForcedSignOutKey = QStringLiteral("ostrel.auth.last_forced_signout");

// Adds one line to the diagnostics log that the VPN screens show.
using VpnLogLine = std::function<void(const QString &line)>;

// Where the session's lines go: start-up hands over the VPN log buffer's add; until then the
// app's own log.
inline const core::Provider<VpnLogLine> vpnLogLineProvider{"vpnLogLineProvider", [](core::Ref &) -> VpnLogLine {
    return [](const QString &line) { qInfo().noquote() << line; };
}};

// "refresh rejected via=probe status=403", with " code=<code>" when the refusal is a back-end
// error with a code; "status=-" when the refusal carries no status.
QString describeForcedSignOut(const QString &via, const std::exception_ptr &error);

// UTC as ISO-8601 with milliseconds and "Z": "2025-01-02T03:04:05.678Z".
QString forcedSignOutTimeText(const QDateTime &time);

// Keeps "<time> <description>" as the last forced sign-out; a failed write is ignored.
void saveForcedSignOut(platform::PreferencesStore &prefs, const QDateTime &now, const QString &description);

// The forced-sign-out callback that start-up gives the session: writes "[auth] signed out: "
// and the description to the VPN log and keeps it in the preferences.
void forcedSignOutRecorder(const core::Ref &ref, const QString &via, const std::exception_ptr &error);

// "[auth] last forced sign-out <stored text>", when one is stored.
std::optional<QString> forcedSignOutStartupLine(const platform::PreferencesStore &prefs);

// Writes the start-up line to the VPN log when a forced sign-out is stored.
void logForcedSignOutAtStartup(const core::Ref &ref);

// Kept alive by the app root: building it writes the start-up line to the VPN log.
inline const core::Provider<std::monostate> forcedSignOutStartupLogProvider{
    "forcedSignOutStartupLogProvider", [](core::Ref &ref) {
        logForcedSignOutAtStartup(ref);
        return std::monostate{};
    }};

}  // namespace ostrel::auth
