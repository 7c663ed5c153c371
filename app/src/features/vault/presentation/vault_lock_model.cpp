/*
 * Drives the page of a locked vault: set-up, unlocking by master password or recovery code, and
 * the display of a new recovery code. The view is worked out afresh from the pending code and the
 * last profile state, and labels, enabled flags and the primary action follow from it. Creating a
 * vault parks its key with the code in one provider, and confirming that the code is saved passes
 * the key on to the key provider. A successful unlock sets that provider directly. Both operations
 * are coroutines that may outlast the page, so they copy their inputs first.
 */
#include "features/vault/presentation/vault_lock_model.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/vault/application/vault_clipboard.h"
#include "features/vault/application/vault_providers.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/presentation/vault_texts.h"

#include <QDebug>
#include <QPointer>

#include <optional>
#include <stdexcept>

namespace ostrel::vault {

namespace {

QString text(const char *key) { return vaultText(QString::fromLatin1(key)); }

// Why the key profile itself was refused; none for a wrong password. The reason is our own
// text and names no secret.
std::optional<QString> profileRefusal(const std::exception_ptr &failure)
{
    // rethrow_exception must not be given a null pointer, which is what arrives here when the
    // repository returns no key without throwing.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const VaultAuthenticationError &) {
        return std::nullopt;
    } catch (const std::invalid_argument &e) {
        return QString::fromUtf8(e.what());
    } catch (const VaultFormatError &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

VaultLockModel::VaultLockModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    m_pending = m_container.listen(vaultPendingRecoveryProvider, [this](const std::optional<PendingRecoveryCode> &) {
        // m_lastView serves only to notice a change of view. Focus moves and the copied mark is
        // dropped then; any other change just has the page read its values again.
        if (view() != m_lastView) {
            m_lastView = view();
            m_copied = false;
            emit focusFirst();
        }
        emit changed();
    });
    m_lastView = view();
}

void VaultLockModel::setProfileState(const api::VaultProfileState &state)
{
    m_state = state;
    m_hasState = true;
    if (view() != m_lastView) {
        m_lastView = view();
        emit focusFirst();
    }
    emit changed();
}

QString VaultLockModel::view() const
{
    // A pending code outranks the profile, so that a reload which now finds the new vault can't
    // replace the code with the unlock form.
    if (m_container.read(vaultPendingRecoveryProvider))
        return QStringLiteral("recoveryCode");
    // Until a first profile state has arrived the view is "setup", the same as for an account
    // without a profile.
    if (m_hasState && m_state.profile)
        return QStringLiteral("unlock");
    return QStringLiteral("setup");
}

bool VaultLockModel::hasRecoveryKit() const { return m_state.profile && m_state.profile->wrappedByRecovery.has_value(); }

QString VaultLockModel::title() const
{
    const QString v = view();
    if (v == QStringLiteral("recoveryCode"))
        return text("vault.lock.recoveryTitle");
    if (v == QStringLiteral("unlock"))
        return text("vault.lock.unlockTitle");
    return text("vault.lock.setupTitle");
}

QString VaultLockModel::body() const
{
    const QString v = view();
    if (v == QStringLiteral("recoveryCode"))
        return text("vault.lock.recoveryBody");
    if (v == QStringLiteral("setup"))
        return text("vault.lock.setupBody");
    if (!m_recoveryMode)
        return text("vault.lock.unlockBody");
    return hasRecoveryKit() ? text("vault.lock.recoveryUnlockBody") : text("vault.lock.noRecoveryKit");
}

QString VaultLockModel::firstLabel() const
{
    if (view() == QStringLiteral("unlock") && m_recoveryMode)
        return text("vault.lock.recoveryCode");
    return text("vault.lock.masterPassword");
}

bool VaultLockModel::firstHidden() const { return !(view() == QStringLiteral("unlock") && m_recoveryMode); }

QString VaultLockModel::secondLabel() const
{
    return view() == QStringLiteral("setup") ? text("vault.lock.confirmPassword") : text("vault.lock.newMasterPassword");
}

bool VaultLockModel::hasSecond() const
{
    const QString v = view();
    return v == QStringLiteral("setup") || (v == QStringLiteral("unlock") && m_recoveryMode);
}

void VaultLockModel::setFirst(const QString &value)
{
    if (value == m_first)
        return;
    m_first = value;
    emit fieldsChanged();
}

void VaultLockModel::setSecond(const QString &value)
{
    if (value == m_second)
        return;
    m_second = value;
    emit fieldsChanged();
}

QString VaultLockModel::workingText() const { return text("vault.lock.working"); }

QString VaultLockModel::primaryLabel() const
{
    const QString v = view();
    if (v == QStringLiteral("recoveryCode"))
        return text("vault.lock.recoverySaved");
    if (v == QStringLiteral("setup"))
        return text("vault.lock.create");
    return m_recoveryMode ? text("vault.lock.recover") : text("vault.lock.unlock");
}

bool VaultLockModel::primaryEnabled() const
{
    // Tested before m_busy: createVault publishes the code while m_busy is still set, and the
    // listener's changed signal can have the page read this at that very moment.
    if (view() == QStringLiteral("recoveryCode"))
        return true;
    if (m_busy)
        return false;
    // Without a recovery wrap in the profile there is nothing that a code could open.
    return !(view() == QStringLiteral("unlock") && m_recoveryMode && !hasRecoveryKit());
}

QString VaultLockModel::secondaryLabel() const
{
    if (view() != QStringLiteral("unlock"))
        return {};
    return m_recoveryMode ? text("vault.lock.useMaster") : text("vault.lock.useRecovery");
}

bool VaultLockModel::secondaryEnabled() const { return view() == QStringLiteral("unlock") && !m_busy; }

QString VaultLockModel::recoveryCode() const
{
    const auto pending = m_container.read(vaultPendingRecoveryProvider);
    return pending ? pending->code : QString();
}

QString VaultLockModel::copyLabel() const { return m_copied ? text("vault.lock.copied") : text("vault.lock.copyCode"); }

void VaultLockModel::setError(QString error)
{
    m_error = std::move(error);
    emit changed();
}

void VaultLockModel::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

void VaultLockModel::primary()
{
    const QString v = view();
    if (v == QStringLiteral("recoveryCode")) {
        confirmSaved();
        return;
    }
    if (!primaryEnabled())
        return;
    if (v == QStringLiteral("setup"))
        createVault();
    else
        unlockVault();
}

void VaultLockModel::secondary()
{
    if (!secondaryEnabled())
        return;
    // Both fields are emptied because the first one changes its meaning: a master password left in
    // it would become readable as the recovery code, which is not hidden.
    m_recoveryMode = !m_recoveryMode;
    m_first.clear();
    m_second.clear();
    m_error.clear();
    emit fieldsChanged();
    emit changed();
    emit focusFirst();
}

void VaultLockModel::copyCode()
{
    const QString code = recoveryCode();
    if (code.isEmpty())
        return;
    m_container.read(vaultClipboardProvider)->copySecret(code);
    m_copied = true;
    emit changed();
}

void VaultLockModel::confirmSaved()
{
    const auto pending = m_container.read(vaultPendingRecoveryProvider);
    if (!pending)
        return;
    // createVault leaves the key provider alone, so the new vault stays locked until its key is
    // passed on here.
    const VaultKeyRef key = pending->key;
    m_container.set(vaultPendingRecoveryProvider, std::optional<PendingRecoveryCode>());
    m_container.set(vaultKeyProvider, key);
    m_container.invalidate(vaultProfileProvider);
}

QCoro::Task<> VaultLockModel::createVault()
{
    // Length is checked before equality, so two equal but short passwords get the message about
    // length. The size is in UTF-16 code units.
    if (m_first.size() < kMinimumPasswordLength) {
        setError(text("vault.lock.tooShort"));
        co_return;
    }
    if (m_second != m_first) {
        setError(text("vault.lock.mismatch"));
        co_return;
    }
    m_error.clear();
    setBusy(true);
    QPointer<VaultLockModel> self(this);
    core::ProviderContainer &container = m_container;
    // What the steps after the wait need is copied first, since the fields may be edited, or the
    // whole model deleted, in the meantime.
    const QString master = m_first;
    const qint64 minimum = m_state.minKdfIterations;
    // The account the vault is made for, compared again once the back end has answered.
    const std::optional<QString> user = container.read(auth::magicLinkUserIdProvider);
    std::optional<PendingRecoveryCode> created;
    try {
        const QString code = container.read(vaultCryptoProvider)->generateRecoveryCode();
        QCoro::Task<VaultKeyRef> creating = container.read(vaultRepositoryProvider)->create(master, minimum, code);
        VaultKeyRef key = co_await std::move(creating);
        created = PendingRecoveryCode{code, std::move(key)};
    } catch (...) {
    }
    // A code made for an account that has signed out meanwhile is not shown to the next one.
    const bool made = created.has_value() && container.read(auth::magicLinkUserIdProvider) == user;
    if (made) {
        // The vault is on the back end now: its code is kept for the run and the profile asked
        // for again even when the page has closed meanwhile, so the next visit shows the code
        // instead of a second set-up. The container is the run's and outlives every page.
        container.set(vaultPendingRecoveryProvider, std::move(created));
        container.invalidate(vaultProfileProvider);
    }
    if (!self)
        co_return;
    // The typed passwords are dropped only after a success; after a failure they stay in the
    // fields for another try.
    if (made) {
        m_first.clear();
        m_second.clear();
        emit fieldsChanged();
        m_busy = false;
        emit changed();
    } else {
        m_error = text("vault.loadFailed");
        setBusy(false);
    }
}

QCoro::Task<> VaultLockModel::unlockVault()
{
    // In recovery mode the first field holds the recovery code and the second the new master
    // password, so the minimum length applies to the second. The master password of a plain unlock
    // is not measured here.
    const bool recovering = m_recoveryMode;
    if (recovering && m_second.size() < kMinimumPasswordLength) {
        setError(text("vault.lock.tooShort"));
        co_return;
    }
    if (!m_state.profile)
        co_return;
    m_error.clear();
    setBusy(true);
    QPointer<VaultLockModel> self(this);
    core::ProviderContainer &container = m_container;
    // A copy, because setProfileState can replace m_state during the wait.
    const api::VaultProfile profile = *m_state.profile;
    const qint64 minimum = m_state.minKdfIterations;
    const QString first = m_first;
    const QString second = m_second;
    VaultKeyRef key;
    std::exception_ptr failure;
    try {
        const auto repository = container.read(vaultRepositoryProvider);
        // Mind the order: recover takes the new password, from the second field, before the code,
        // from the first. Both are QStrings, so a swap would still compile.
        QCoro::Task<VaultKeyRef> opening =
            recovering ? repository->recover(profile, minimum, second, first) : repository->unlock(profile, first);
        key = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone the opened key is dropped here, and the vault stays locked.
    if (!self)
        co_return;
    // No signal yet: each way out below emits changed, directly or through setError.
    m_busy = false;
    if (key) {
        // The next lock starts afresh, as a new view would.
        m_recoveryMode = false;
        m_first.clear();
        m_second.clear();
        emit fieldsChanged();
        container.set(vaultKeyProvider, key);
        // Recovery stores a new master wrap, so the profile read earlier is out of date. A plain
        // unlock leaves the profile as it was.
        if (recovering)
            container.invalidate(vaultProfileProvider);
        emit changed();
        co_return;
    }
    // A refusal of the back end, or no back end at all, is no wrong password.
    if (isApiRefusal(failure) || isTransportFailure(failure)) {
        setError(text("vault.loadFailed"));
        co_return;
    }
    // Nor is a key profile refused before any password was tried (an iteration count past the
    // ceiling, say): the log tells the two apart.
    if (const auto refusal = profileRefusal(failure))
        qWarning().noquote() << QStringLiteral("[vault] the vault's key profile was refused: %1").arg(*refusal);
    setError(recovering ? text("vault.lock.wrongRecovery") : text("vault.lock.wrongPassword"));
}

}  // namespace ostrel::vault
