/*
 * Derives the billing contact from the held profile, and derives it again whenever the signed-in
 * user id or the profile's state changes.
 */
#include "features/settings/application/invoice_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/settings/application/profile_providers.h"

namespace ostrel::settings {

const core::Provider<std::optional<InvoiceAccount>> invoiceAccountProvider{
    "invoiceAccountProvider", [](core::Ref &ref) -> std::optional<InvoiceAccount> {
        const auto userId = ref.watch(auth::magicLinkUserIdProvider);
        // A failed load, or a profile with another user's id, gives none here.
        const std::optional<api::Profile> profile = heldProfile(ref.watch(profileProvider), userId);
        if (!profile)
            return std::nullopt;
        return InvoiceAccount{profile->email, profile->company};
    }};

}  // namespace ostrel::settings
