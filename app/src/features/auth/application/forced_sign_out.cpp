/*
 * Records why a session was ended by a refused refresh, and reports it again at the next start.
 * The recorder builds one description from the error, writes it to the log and stores it with the
 * time under a single preference key, so a newer sign-out replaces the older. The start-up
 * functions read that key back and log it when it holds text.
 */
#include "features/auth/application/forced_sign_out.h"

#include "core/platform/platform_providers.h"

#include <exceptions.h>
#include <magic_link_auth_client.h>

namespace ostrel::auth {

QString describeForcedSignOut(const QString &via, const std::exception_ptr &error)
{
    std::optional<int> status;
    QString code;
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr, which must not be null
        // here. Types other than the two below leave the status as "-".
        std::rethrow_exception(error);
    } catch (const api::MagicLinkException &e) {
        status = e.status();
    } catch (const api::OstrelApiException &e) {
        status = e.status();
        code = e.code();
    } catch (...) {
    }
    QString text = QStringLiteral("refresh rejected via=%1 status=%2")
                       .arg(via, status ? QString::number(*status) : QStringLiteral("-"));
    if (!code.isEmpty())
        text += QStringLiteral(" code=") + code;
    return text;
}

QString forcedSignOutTimeText(const QDateTime &time)
{
    // The pattern carries no zone, so the time is turned to UTC before the Z is added:
    // 05:04:05.678 at +02:00 becomes 03:04:05.678Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

void saveForcedSignOut(platform::PreferencesStore &prefs, const QDateTime &now, const QString &description)
{
    prefs.setString(kLastForcedSignOutKey, forcedSignOutTimeText(now) + QLatin1Char(' ') + description);
}

void forcedSignOutRecorder(const core::Ref &ref, const QString &via, const std::exception_ptr &error)
{
    const QString description = describeForcedSignOut(via, error);
    ref.read(vpnLogLineProvider)(QStringLiteral("[auth] signed out: ") + description);
    saveForcedSignOut(*ref.read(platform::sharedPreferencesProvider), QDateTime::currentDateTimeUtc(), description);
}

std::optional<QString> forcedSignOutStartupLine(const platform::PreferencesStore &prefs)
{
    const std::optional<QString> stored = prefs.getString(kLastForcedSignOutKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return QStringLiteral("[auth] last forced sign-out ") + *stored;
}

void logForcedSignOutAtStartup(const core::Ref &ref)
{
    if (const auto line = forcedSignOutStartupLine(*ref.read(platform::sharedPreferencesProvider)))
        ref.read(vpnLogLineProvider)(*line);
}

}  // namespace ostrel::auth
