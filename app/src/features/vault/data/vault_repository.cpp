/*
 * Carries the vault's operations between the cryptography and the server client. Each public
 * method hands its work to a coroutine that shares ownership of the client, the crypto object and
 * the session sources. Key and token are fetched from those sources as the work proceeds, so a
 * lock or sign-out takes effect at the next lookup. Loading opens entries step by step in the
 * background and also moves older ones to the current format.
 */
#include "features/vault/data/vault_repository.h"

#include <util/in_background.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace ostrel::vault {

namespace {

using Parts = VaultRepository::Parts;
using PartsRef = std::shared_ptr<const Parts>;

VaultKeyRef requireKey(const Parts &parts)
{
    // An absent key function counts as locked too. The returned reference keeps the key's bytes
    // alive for the caller even if the vault locks meanwhile.
    VaultKeyRef key = parts.sources.key ? parts.sources.key() : nullptr;
    if (!key)
        throw VaultStateError("vault is locked");
    return key;
}

QString token(const Parts &parts) { return parts.sources.accessToken(); }

QCoro::Task<> put(PartsRef parts, Json entry, std::optional<qint64> itemId, QString kind)
{
    // Comes first, so a locked vault throws before anything is encrypted or sent.
    const VaultKeyRef key = requireKey(*parts);
    const EncryptedEntry encrypted = parts->crypto->encryptEntry(*key, entry);
    const QString accessToken = token(*parts);
    // With an id the stored item is replaced, otherwise a new one is created; the kind is passed
    // on for an update alone.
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
    // Fetched after the slow derivation, so a token refreshed in the meantime is the one used.
    const QString accessToken = token(*parts);
    QCoro::Task<> sending = parts->client->createProfile(accessToken, created.payload);
    co_await std::move(sending);
    // Reached only once the server call has succeeded; if sending throws, the caller gets no key
    // for a vault that was not stored.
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
    // Opening with the typed code comes before all else: a wrong code throws here, before any new
    // wrap is made or sent.
    QCoro::Task<VaultKeyRef> opening = parts->crypto->unlock(code, profile, true);
    const VaultKeyRef key = co_await std::move(opening);
    const qint64 minimum = VaultRepository::iterationCount(serverMinimum);
    // The recovery wrap was made with the profile's count: keep that count while it is enough,
    // else the code is wrapped again beside the new master wrap.
    const bool raise = profile.kdfIterations < minimum;
    // With a minimum of 500, a profile at 400 is raised to 500, while one at 700 stays at 700, so
    // the count never goes down.
    const qint64 count = raise ? minimum : profile.kdfIterations;
    QCoro::Task<Json> rewrapping = parts->crypto->rewrap(count, newMasterPassword, key);
    Json master = co_await std::move(rewrapping);
    // A recovery wrap made with the master salt loses that salt to the new master wrap: it is
    // then named as the recovery salt, so the same code opens the vault next time too.
    std::optional<PasswordWrap> recovery;
    // The profile has one count for both wraps, so raising it for the master wrap means the
    // recovery wrap must be made again with it. If neither branch applies, the recovery fields
    // stay out of the payload.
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

// Entries opened in one step in the thread pool: few enough that a lock between steps ends
// the load at once, many enough that the hand-over costs little.
constexpr qsizetype kOpenStep = 256;

// One item as a step left it: opened under the vault key, read in the older format (its
// current form still to be saved), or unread.
struct OpenedItem {
    enum class State { Opened, Older, Unread };
    State state = State::Unread;
    Json data;
};

std::vector<OpenedItem> openStep(std::shared_ptr<const VaultCrypto> crypto, VaultKeyRef key,
                                 std::optional<QString> userId, std::shared_ptr<const QList<api::VaultItem>> items,
                                 qsizetype from, qsizetype to)
{
    // Slots count from the start of the step: for items 256 to 299 there are 44, and item 256
    // fills slot 0. Each begins as Unread, so whatever fails below is already marked.
    std::vector<OpenedItem> opened(std::size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
        const api::VaultItem &item = (*items)[i];
        OpenedItem &slot = opened[std::size_t(i - from)];
        // Caught per item, so one damaged entry does not cost the rest of the step. The older
        // format is tried only after the current one has failed.
        try {
            slot.data = crypto->decryptEntry(key->bytes(), item.ciphertext, item.iv);
            slot.state = OpenedItem::State::Opened;
            continue;
        } catch (...) {
        }
        if (!crypto->readsLegacyEntries() || !userId)
            continue;
        try {
            slot.data = VaultRepository::toWebSchema(crypto->decryptLegacyEntry(*userId, item.ciphertext, item.iv));
            slot.state = OpenedItem::State::Older;
        } catch (...) {
        }
    }
    return opened;
}

// The load goes on only while the vault stays open with the key it started with.
void requireSameKey(const Parts &parts, const VaultKeyRef &key)
{
    // Compares the key objects, not their bytes. A lock followed by an unlock creates a new
    // object, so the old load ends even though the password was the same.
    if (requireKey(parts) != key)
        throw VaultStateError("vault is locked");
}

QCoro::Task<VaultContents> loadWith(PartsRef parts)
{
    const VaultKeyRef key = requireKey(*parts);
    const QString accessToken = token(*parts);
    QCoro::Task<QList<api::VaultItem>> listing = parts->client->list(accessToken);
    auto items = std::make_shared<const QList<api::VaultItem>>(co_await std::move(listing));
    std::optional<QString> userId;
    if (parts->crypto->readsLegacyEntries()) {
        // A missing user id is not fatal: entries in the current format still open, and older ones
        // are counted as failed.
        try {
            userId = parts->sources.userId();
        } catch (...) {
        }
    }
    VaultContents contents;
    contents.entries.reserve(items->size());
    // 600 items make three steps: 0 to 255, 256 to 511 and 512 to 599.
    for (qsizetype from = 0; from < items->size(); from += kOpenStep) {
        requireSameKey(*parts, key);
        const qsizetype to = std::min(items->size(), from + kOpenStep);
        // Captures shared pointers and values, so the background work does not depend on this
        // coroutine's locals.
        auto open = [crypto = parts->crypto, key, userId, items, from, to] {
            return openStep(crypto, key, userId, items, from, to);
        };
        std::vector<OpenedItem> opened = co_await api::inBackground(std::move(open));
        // The vault may have locked while the step ran; its decrypted entries are then dropped
        // with the exception.
        requireSameKey(*parts, key);
        for (qsizetype i = from; i < to; ++i) {
            OpenedItem &slot = opened[std::size_t(i - from)];
            const api::VaultItem &item = (*items)[i];
            if (slot.state == OpenedItem::State::Opened) {
                contents.entries.push_back({item.id, std::move(slot.data)});
                continue;
            }
            if (slot.state == OpenedItem::State::Unread) {
                ++contents.failed;
                continue;
            }
            // An entry of the older format: moved under the vault key before it is shown.
            bool saved = false;
            try {
                // Gets a copy of the data, because the slot's own is still needed for the result.
                // If saving fails, the entry counts as failed although it was readable, and a
                // later load can try it again.
                QCoro::Task<> resaving = put(parts, slot.data, item.id, item.kind);
                co_await std::move(resaving);
                saved = true;
            } catch (...) {
            }
            if (saved)
                contents.entries.push_back({item.id, std::move(slot.data)});
            else
                ++contents.failed;
        }
    }
    // Catches a lock during the last step's saves, whose exceptions are swallowed above, and one
    // during the listing when there are no items at all.
    requireSameKey(*parts, key);
    co_return contents;
}

QCoro::Task<> removeWith(PartsRef parts, qint64 itemId)
{
    // Needs a token but no vault key, so removing also works while the vault is locked.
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

// The server can ask for more iterations than the app's floor, but not for fewer.
qint64 VaultRepository::iterationCount(qint64 serverMinimum) { return std::max(serverMinimum, kIterationFloor); }

QString VaultRepository::normalizeRecoveryCode(const QString &typed)
{
    QString digits;
    for (const QChar c : typed.toUpper()) {
        // Everything but hex digits is dropped, so spacing, dashes and case do not matter: "ab12
        // cd34-ef" becomes "AB12-CD34-EF". The length is not checked here; an incomplete code
        // fails when the wrap is opened.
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
    // A copy, because erasing the member invalidates the iterator.
    const Json site = *found;
    converted.erase("site");
    // A site "a.b" becomes both title and url, while "Bank" has no dot and becomes the title
    // alone. Existing titles and urls are kept, and an empty or non-text site is simply removed.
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

// Without an item id this always creates a new entry, and put() then leaves the kind unused.
QCoro::Task<> VaultRepository::save(Json entry) const { return put(m_parts, std::move(entry), std::nullopt, QStringLiteral("login")); }

QCoro::Task<> VaultRepository::remove(qint64 itemId) const { return removeWith(m_parts, itemId); }

}  // namespace ostrel::vault
