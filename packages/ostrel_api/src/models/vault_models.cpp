/*
 * Copies encrypted vault entries and the key profile from JSON into records without decoding or
 * decrypting them; VaultProfileState makes the absence of a vault a normal result and not an
 * error.
 */
#include "models/vault_models.h"

#include "util/format_read.h"
#include "util/record_read.h"

namespace ostrel::api {

VaultItem VaultItem::fromJson(const Json &object)
{
    VaultItem item;
    item.id = format::requiredInteger(object, "id");
    // Passing the field as its own fallback keeps the "login" default in one place, the member
    // initialiser.
    item.kind = format::text(object, "kind").value_or(item.kind);
    item.ciphertext = format::text(object, "ciphertext").value_or(QString());
    item.iv = format::text(object, "iv").value_or(QString());
    // "created_at" and "updated_at" are parsed only when they are non-empty texts; not kept.
    return item;
}

VaultProfile VaultProfile::fromJson(const Json &object)
{
    VaultProfile profile;
    profile.kdfSalt = format::requiredText(object, "kdf_salt");
    profile.recoveryKdfSalt = format::text(object, "recovery_kdf_salt");
    profile.kdfIterations = format::requiredInteger(object, "kdf_iterations");
    // Read for its kind alone; the value is not kept.
    format::text(object, "kdf_algo");
    profile.wrappedByMaster = format::requiredText(object, "wrapped_by_master");
    profile.wrappedByRecovery = format::text(object, "wrapped_by_recovery");
    return profile;
}

VaultProfileState VaultProfileState::fromJson(const Json &data)
{
    VaultProfileState state;
    // A "profile" that is no object counts as no vault, while an object lacking a required member
    // throws.
    if (const Json *profile = presentMember(data, "profile"); profile && profile->is_object())
        state.profile = VaultProfile::fromJson(*profile);
    state.minKdfIterations = format::integer(data, "min_kdf_iterations").value_or(kDefaultMinKdfIterations);
    return state;
}

}  // namespace ostrel::api
