#include "features/vault/data/vault_repository.h"

#include <optional>

namespace ostrel::vault {

namespace {

using Parts = VaultRepository::Parts;
using PartsRef = std::shared_ptr<const Parts>;

VaultKeyRef requireKey(const Parts &parts)
{
    VaultKeyRef key = parts.sources.key ? parts.sources.key() : nullptr;
    if (!key)
        throw VaultStateError("vault is locked");
    return key;
}

QString token(const Parts &parts) { return parts.sources.accessToken(); }

QCoro::Task<> put(PartsRef parts, Json entry, std::optional<qint64> itemId, QString kind)
{
    const VaultKeyRef key = requireKey(*parts);
    const EncryptedEntry encrypted = parts->crypto->encryptEntry(*key, entry);
    const QString accessToken = token(*parts);
    if (itemId) {
        QCoro::Task<api::VaultItem> updating =
            parts->client->update(accessToken, *itemId, kind, encrypted.ciphertext, encrypted.iv);
        co_await std::move(updating);
    } else {
        QCoro::Task<api::VaultItem> creating = parts->client->create(accessToken, encrypted.ciphertext, encrypted.iv);
        co_await std::move(creating);
    }
}

QCoro::Task<api::VaultProfileState> profileWith(PartsRef parts)
{
    const QString accessToken = token(*parts);
    QCoro::Task<api::VaultProfileState> fetching = parts->client->profile(accessToken);
    co_return co_await std::move(fetching);
}

QCoro::Task<VaultKeyRef> createWith(PartsRef parts, QString masterPassword, qint64 serverMinimum, QString recoveryCode)
{
    const qint64 count = VaultRepository::iterationCount(serverMinimum);
    QCoro::Task<CreatedVault> creating = parts->crypto->createVault(count, masterPassword, recoveryCode);
    CreatedVault created = co_await std::move(creating);
    const QString accessToken = token(*parts);
    QCoro::Task<> sending = parts->client->createProfile(accessToken, created.payload);
    co_await std::move(sending);
    co_return created.vaultKey;
}

QCoro::Task<VaultKeyRef> unlockWith(PartsRef parts, api::VaultProfile profile, QString masterPassword)
{
    QCoro::Task<VaultKeyRef> opening = parts->crypto->unlock(masterPassword, profile);
    co_return co_await std::move(opening);
}

QCoro::Task<VaultKeyRef> recoverWith(PartsRef parts, api::VaultProfile profile, qint64 serverMinimum,
                                     QString newMasterPassword, QString typedCode)
{
    const QString code = VaultRepository::normalizeRecoveryCode(typedCode);
    QCoro::Task<VaultKeyRef> opening = parts->crypto->unlock(code, profile, true);
    const VaultKeyRef key = co_await std::move(opening);
    const qint64 minimum = VaultRepository::iterationCount(serverMinimum);
    // The recovery wrap was made with the profile's count: keep that count while it is enough,
    // else the code is wrapped again beside the new master wrap.
    const bool raise = profile.kdfIterations < minimum;
    const qint64 count = raise ? minimum : profile.kdfIterations;
    QCoro::Task<Json> rewrapping = parts->crypto->rewrap(count, newMasterPassword, key);
    Json master = co_await std::move(rewrapping);
    // A recovery wrap made with the master salt loses that salt to the new master wrap: it is
    // then named as the recovery salt, so the same code opens the vault next time too.
    std::optional<PasswordWrap> recovery;
    if (raise) {
        QCoro::Task<PasswordWrap> wrapping = parts->crypto->wrapUnder(count, code, key);
        recovery = co_await std::move(wrapping);
    } else if (!profile.recoveryKdfSalt && profile.wrappedByRecovery) {
        recovery = PasswordWrap{profile.kdfSalt, *profile.wrappedByRecovery};
    }
    Json payload = Json::object();
    payload["kdf_salt"] = master["kdf_salt"];
    if (recovery)
        payload["recovery_kdf_salt"] = recovery->salt.toStdString();
    payload["kdf_iterations"] = count;
    payload["wrapped_by_master"] = master["wrapped_by_master"];
    if (recovery)
        payload["wrapped_by_recovery"] = recovery->wrapped.toStdString();
    const QString accessToken = token(*parts);
    QCoro::Task<> sending = parts->client->rewrapProfile(accessToken, std::move(payload));
    co_await std::move(sending);
    co_return key;
}

QCoro::Task<VaultContents> loadWith(PartsRef parts)
{
    const VaultKeyRef key = requireKey(*parts);
    const QString accessToken = token(*parts);
    QCoro::Task<QList<api::VaultItem>> listing = parts->client->list(accessToken);
    const QList<api::VaultItem> items = co_await std::move(listing);
    VaultContents contents;
    contents.entries.reserve(items.size());
    for (const api::VaultItem &item : items) {
        try {
            contents.entries.push_back({item.id, parts->crypto->decryptEntry(key->bytes(), item.ciphertext, item.iv)});
            continue;
        } catch (...) {
        }
        if (!parts->crypto->readsLegacyEntries()) {
            ++contents.failed;
            continue;
        }
        // An entry of the older format: moved under the vault key before it is shown.
        std::optional<Json> converted;
        try {
            converted = VaultRepository::toWebSchema(
                parts->crypto->decryptLegacyEntry(parts->sources.userId(), item.ciphertext, item.iv));
        } catch (...) {
        }
        bool saved = false;
        if (converted) {
            try {
                QCoro::Task<> resaving = put(parts, *converted, item.id, item.kind);
                co_await std::move(resaving);
                saved = true;
            } catch (...) {
            }
        }
        if (saved)
            contents.entries.push_back({item.id, std::move(*converted)});
        else
            ++contents.failed;
    }
    co_return contents;
}

QCoro::Task<> removeWith(PartsRef parts, qint64 itemId)
{
    const QString accessToken = token(*parts);
    QCoro::Task<> removing = parts->client->remove(accessToken, itemId);
    co_await std::move(removing);
}

}  // namespace

VaultRepository::VaultRepository(std::shared_ptr<api::VaultClient> client, std::shared_ptr<const VaultCrypto> crypto,
                                 VaultSources sources)
    : m_parts(std::make_shared<const Parts>(Parts{std::move(client), std::move(crypto), std::move(sources)}))
{
}

qint64 VaultRepository::iterationCount(qint64 serverMinimum) { return std::max(serverMinimum, kIterationFloor); }

QString VaultRepository::normalizeRecoveryCode(const QString &typed)
{
    QString digits;
    for (const QChar c : typed.toUpper()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            digits.append(c);
    }
    QStringList runs;
    for (qsizetype i = 0; i < digits.size(); i += 4)
        runs.push_back(digits.mid(i, 4));
    return runs.join(QLatin1Char('-'));
}

Json VaultRepository::toWebSchema(const Json &legacy)
{
    Json converted = legacy;
    const auto found = converted.find("site");
    if (found == converted.end())
        return converted;
    const Json site = *found;
    converted.erase("site");
    if (site.is_string() && !site.get<std::string>().empty()) {
        const std::string name = site.get<std::string>();
        if (!converted.contains("title"))
            converted["title"] = name;
        if (name.find('.') != std::string::npos && !converted.contains("url"))
            converted["url"] = name;
    }
    return converted;
}

QCoro::Task<api::VaultProfileState> VaultRepository::profile() const { return profileWith(m_parts); }

QCoro::Task<VaultKeyRef> VaultRepository::create(QString masterPassword, qint64 serverMinimum, QString recoveryCode) const
{
    return createWith(m_parts, std::move(masterPassword), serverMinimum, std::move(recoveryCode));
}

QCoro::Task<VaultKeyRef> VaultRepository::unlock(api::VaultProfile profile, QString masterPassword) const
{
    return unlockWith(m_parts, std::move(profile), std::move(masterPassword));
}

QCoro::Task<VaultKeyRef> VaultRepository::recover(api::VaultProfile profile, qint64 serverMinimum,
                                                  QString newMasterPassword, QString typedRecoveryCode) const
{
    return recoverWith(m_parts, std::move(profile), serverMinimum, std::move(newMasterPassword),
                       std::move(typedRecoveryCode));
}

QCoro::Task<VaultContents> VaultRepository::load() const { return loadWith(m_parts); }

QCoro::Task<> VaultRepository::save(Json entry) const { return put(m_parts, std::move(entry), std::nullopt, QStringLiteral("login")); }

QCoro::Task<> VaultRepository::remove(qint64 itemId) const { return removeWith(m_parts, itemId); }

}  // namespace ostrel::vault
