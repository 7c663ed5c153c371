#pragma once

// A user signed in on the device of a benchmark, with tokens the loopback server takes.

#include "core/platform/in_memory_secure_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"

#include <memory>

namespace ostrel::pagebench {

inline std::shared_ptr<auth::MagicLinkSession> signedInSession()
{
    return std::make_shared<auth::MagicLinkSession>(
        std::make_shared<platform::InMemorySecureStore>(), nullptr,
        api::MobileAuthBundle{api::MobileTokenPair{QStringLiteral("access"), QStringLiteral("refresh")}, QStringLiteral("user_1"),
                              QStringLiteral("user@example.com"), std::nullopt});
}

// The session provider over `session`, following its changes as the app's does.
inline core::Override signedIn(std::shared_ptr<auth::MagicLinkSession> session = signedInSession())
{
    return auth::magicLinkSessionProvider.overrideWith([session](core::Ref &ref) {
        ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
        return session;
    });
}

}  // namespace ostrel::pagebench
