#pragma once

#include "core/providers/providers.h"
#include "features/update/domain/update_policy.h"

#include <config_client.h>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::update {

inline const QString kUpdateCacheKey = QStringLiteral("ostrel.update.cache.v1");
inline const QString kUpdateDismissedKey = QStringLiteral("ostrel.update.dismissed_latest.v1");

struct UpdateState {
    UpdatePolicy policy = UpdatePolicy::none;
    std::optional<api::AppVersionInfo> info;
    std::optional<QString> installed;
    bool suggestionVisible = false;

    UpdateState copyWith(bool visible) const
    {
        UpdateState next = *this;
        next.suggestionVisible = visible;
        return next;
    }
    friend bool operator==(const UpdateState &a, const UpdateState &b)
    {
        return a.policy == b.policy && a.installed == b.installed && a.suggestionVisible == b.suggestionVisible &&
               a.info.has_value() == b.info.has_value() && (!a.info || a.info->toJson() == b.info->toJson());
    }
};

// The last answer kept in the preferences, so that a repeated check costs a not-modified
// answer and a forced update holds offline.
struct UpdateCheckCache {
    QString installed;
    std::optional<QString> etag;
    api::AppVersionInfo info;
    QDateTime checkedAt;

    // None for a missing or unreadable value.
    static std::optional<UpdateCheckCache> decode(const std::optional<QString> &text);
    QString encode() const;
};

// Asks the back end for the app's latest version and decides the update policy: none, a
// dismissible suggestion, or a forced update. One check runs at a time; a check never fails.
class AppUpdateController : public core::Notifier<UpdateState> {
public:
    static constexpr qint64 kResumeIntervalSeconds = 6 * 3600;

    QCoro::Task<UpdatePolicy> check();
    // A check unless the cached one is younger than 6 hours (a clock that went back counts as
    // younger).
    QCoro::Task<> onResumed();
    void dismissSuggestion();
    void revealSuggestion();
    QUrl destination() const;

protected:
    UpdateState build(core::Ref &ref) override;

private:
    QCoro::Task<UpdatePolicy> run(api::AppPlatform platform);
    UpdatePolicy apply(const QString &installed, const api::AppVersionInfo &info);
    std::optional<UpdateCheckCache> readCache() const;
    void writeCache(const UpdateCheckCache &cache) const;

    bool m_inFlight = false;
};

extern const core::NotifierProvider<AppUpdateController> appUpdateControllerProvider;
// The installed app's version as the platform reports it.
extern const core::AsyncProvider<QString> installedVersionProvider;
// The platform whose versions are compared; this desktop asks for linux.
extern const core::Provider<std::optional<api::AppPlatform>> updatePlatformProvider;
// The local time of checks; tests hold it.
extern const core::Provider<std::function<QDateTime()>> appUpdateClockProvider;

}  // namespace ostrel::update
