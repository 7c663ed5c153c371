/*
 * Puts text on the clipboard and takes secrets off it again. A secret is remembered when copied,
 * and the timer, a vault lock and a user-id change all lead to one clearing routine, which
 * compares the clipboard with the remembered text before emptying it.
 */
#include "features/vault/application/vault_clipboard.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/vault/application/vault_providers.h"

namespace ostrel::vault {

VaultClipboard::VaultClipboard(std::shared_ptr<ClipboardAccess> clipboard, auth::OneShotTimerFactory timers)
    : m_clipboard(std::move(clipboard)), m_timers(timers ? std::move(timers) : auth::qtOneShotTimers())
{
}

void VaultClipboard::copy(const QString &text) { m_clipboard->setText(text); }

void VaultClipboard::copySecret(const QString &secret)
{
    m_clipboard->setText(secret);
    // One secret is remembered at a time: a second copy has already replaced the first on the
    // clipboard.
    m_secret = secret;
    if (!m_timer)
        m_timer = m_timers();
    m_timer->start(kSecretLifetime, [this] { clearSecrets(); });
}

void VaultClipboard::clearSecrets()
{
    if (m_timer)
        m_timer->cancel();
    // Forgotten before the clipboard is touched, so a repeated call finds an empty string and does
    // nothing.
    const QString secret = std::exchange(m_secret, QString());
    clearIfHeld(secret);
}

void VaultClipboard::clearIfHeld(const QString &secret)
{
    if (!secret.isEmpty() && m_clipboard->text() == secret)
        m_clipboard->setText(QString());
}

const core::Provider<std::shared_ptr<ClipboardAccess>> vaultClipboardAccessProvider{
    "vaultClipboardAccessProvider", [](core::Ref &) { return systemClipboard(); }};

const core::Provider<auth::OneShotTimerFactory> vaultClipboardTimersProvider{
    "vaultClipboardTimersProvider", [](core::Ref &) { return auth::qtOneShotTimers(); }};

const core::Provider<std::shared_ptr<VaultClipboard>> vaultClipboardProvider{
    "vaultClipboardProvider", [](core::Ref &ref) {
        auto clipboard = std::make_shared<VaultClipboard>(ref.read(vaultClipboardAccessProvider),
                                                          ref.read(vaultClipboardTimersProvider));
        // Weak, so that the listeners do not keep the clipboard object alive.
        std::weak_ptr<VaultClipboard> weak = clipboard;
        ref.listen(vaultKeyProvider, [weak](const std::optional<VaultKeyRef> &previous, const VaultKeyRef &next) {
            // Acts on the step from a held key to null; an unlock leaves the clipboard alone.
            if (previous && *previous && !next) {
                if (auto held = weak.lock())
                    held->clearSecrets();
            }
        });
        ref.listen(auth::magicLinkUserIdProvider, [weak](const std::optional<QString> &) {
            if (auto held = weak.lock())
                held->clearSecrets();
        });
        return clipboard;
    }};

}  // namespace ostrel::vault
