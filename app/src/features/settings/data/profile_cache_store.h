#pragma once

#include "core/platform/secure_store.h"

#include <models/profile_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::settings {

// Each account's last loaded profile, kept for when the back end cannot be reached.
class ProfileCacheStore {
public:
    virtual ~ProfileCacheStore() = default;
    // That user's copy, or none (also for an entry that does not read as a profile). A store
    // that cannot be read throws.
    virtual QCoro::Task<std::optional<api::Profile>> load(QString userId) = 0;
    // Stores the profile as that user's copy, replacing any earlier one.
    virtual QCoro::Task<> replace(api::Profile profile, QString userId) = 0;
    // Drops that user's copy: the account is going away.
    virtual QCoro::Task<> remove(QString userId) = 0;
};

// The key of a user's copy in the secure store.
QString profileCacheKey(const QString &userId);

// The copy's JSON text: 22 keys in a fixed order; the pending deletion is never written.
QString profileCacheText(const api::Profile &profile);
// The profile of a copy's text; none when it is empty, not a JSON object or not a profile.
std::optional<api::Profile> profileFromCacheText(const QString &text);

// The copies as secure-store entries "ostrel.profile_cache.v1.<user id>".
class SecureProfileCacheStore final : public ProfileCacheStore {
public:
    explicit SecureProfileCacheStore(std::shared_ptr<platform::SecureStore> store);

    QCoro::Task<std::optional<api::Profile>> load(QString userId) override;
    QCoro::Task<> replace(api::Profile profile, QString userId) override;
    QCoro::Task<> remove(QString userId) override;

private:
    std::shared_ptr<platform::SecureStore> m_store;
};

}  // namespace ostrel::settings
