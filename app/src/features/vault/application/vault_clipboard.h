#pragma once

#include "core/platform/external_apps.h"
#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace ostrel::vault {

// The system clipboard as the vault uses it; tests put a fake in its place.
using platform::ClipboardAccess;
using platform::systemClipboard;

// Copies for the vault's screens. A secret (a password, the recovery code) is taken off the
// clipboard again after 30 s, when the vault locks and when the signed-in user changes, but
// only while the clipboard still holds it: something the user copied since stays.
class VaultClipboard {
public:
    static constexpr std::chrono::seconds kSecretLifetime{30};

    VaultClipboard(std::shared_ptr<ClipboardAccess> clipboard, auth::OneShotTimerFactory timers);

    void copy(const QString &text);
    void copySecret(const QString &secret);
    // Clears every secret that is still on the clipboard.
    void clearSecrets();

private:
    void clearIfHeld(const QString &secret);

    std::shared_ptr<ClipboardAccess> m_clipboard;
    auth::OneShotTimerFactory m_timers;
    std::unique_ptr<auth::OneShotTimer> m_timer;
    QString m_secret;
};

// The vault's clipboard, kept for the run; it clears its secrets on lock and on a change of user.
extern const core::Provider<std::shared_ptr<VaultClipboard>> vaultClipboardProvider;
// What vaultClipboardProvider copies to and times with; tests override them.
extern const core::Provider<std::shared_ptr<ClipboardAccess>> vaultClipboardAccessProvider;
extern const core::Provider<auth::OneShotTimerFactory> vaultClipboardTimersProvider;

}  // namespace ostrel::vault
