/*
 * Stores one JSON copy of the profile per user in the secure store and reads it back. Writing
 * lists the fields by hand and reading goes through api::Profile::fromJson, so the two must agree
 * on key names. A missing, empty or unreadable copy comes back as none, which the caller can treat
 * as having no copy.
 */
#include "features/settings/data/profile_cache_store.h"

#include <util/record_read.h>

#include <exception>

namespace ostrel::settings {

namespace {

api::Json textOf(const QString &text) { return api::Json(text.toStdString()); }

// An absent time and an invalid one are both written as null, so no malformed date text enters the
// copy.
api::Json timeOrNull(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? api::Json(api::isoUtcText(*time).toStdString()) : api::Json();
}

}  // namespace

// The user id is part of the key, so accounts on one device do not overwrite each other's copies.
QString profileCacheKey(const QString &userId) { return QStringLiteral("ostrel.profile_cache.v1.") + userId; }

QString profileCacheText(const api::Profile &profile)
{
    // Created as an array explicitly, so a profile without features is written as [] and not as
    // null.
    api::Json features = api::Json::array();
    for (const QString &feature : profile.features)
        features.push_back(feature.toStdString());
    api::Json json = api::Json::object();
    // A field added to the profile is lost from the copy until it is also written here, under the
    // key that fromJson reads.
    json["email"] = textOf(profile.email);
    json["name"] = textOf(profile.name);
    json["locale"] = textOf(profile.locale);
    json["marketing_opt_in"] = profile.marketingOptIn;
    json["firstname"] = textOf(profile.firstname);
    json["lastname"] = textOf(profile.lastname);
    json["companyname"] = textOf(profile.company);
    json["address1"] = textOf(profile.address1);
    json["address2"] = textOf(profile.address2);
    json["city"] = textOf(profile.city);
    json["state"] = textOf(profile.state);
    json["postcode"] = textOf(profile.postcode);
    json["country"] = textOf(profile.country);
    json["billing_country"] = textOf(profile.billingCountry);
    json["phonenumber"] = textOf(profile.phone);
    json["tax_id"] = textOf(profile.taxId);
    json["user_type"] = textOf(profile.userType);
    json["features"] = std::move(features);
    json["id"] = textOf(profile.id);
    json["email_verified"] = profile.emailVerified;
    json["created_at"] = timeOrNull(profile.createdAt);
    json["last_seen_at"] = timeOrNull(profile.lastSeenAt);
    return QString::fromStdString(json.dump());
}

std::optional<api::Profile> profileFromCacheText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The last argument turns parse exceptions off. Broken text gives a discarded value, which
    // fails the object check below just as a bare array or number does.
    const api::Json json = api::Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    try {
        // An object that fromJson rejects by throwing counts as no copy, so the error does not
        // reach the load.
        return api::Profile::fromJson(json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

SecureProfileCacheStore::SecureProfileCacheStore(std::shared_ptr<platform::SecureStore> store) : m_store(std::move(store))
{
}

QCoro::Task<std::optional<api::Profile>> SecureProfileCacheStore::load(QString userId)
{
    QCoro::Task<std::optional<QString>> reading = m_store->read(profileCacheKey(userId));
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored)
        co_return std::nullopt;
    co_return profileFromCacheText(*stored);
}

QCoro::Task<> SecureProfileCacheStore::replace(api::Profile profile, QString userId)
{
    // The whole text is written under the user's key in one call, with no merging of older fields.
    QCoro::Task<> writing = m_store->write(profileCacheKey(userId), profileCacheText(profile));
    co_await std::move(writing);
}

QCoro::Task<> SecureProfileCacheStore::remove(QString userId)
{
    QCoro::Task<> removing = m_store->remove(profileCacheKey(userId));
    co_await std::move(removing);
}

}  // namespace ostrel::settings
