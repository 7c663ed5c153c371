#pragma once

#include "core/providers/providers.h"

#include <models/vault_models.h>

#include <QObject>
#include <QString>

#include <optional>

namespace ostrel::vault {

// What the vault screen shows while locked: the set-up (a master password and its
// confirmation), then the new recovery code; or, once a key profile exists, the unlock with
// the master password, or with the recovery code while choosing a new master password.
// Every successful path ends with the key in vaultKeyProvider.
class VaultLockModel : public QObject {
    Q_OBJECT
    // "setup", "recoveryCode" or "unlock"
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(bool recoveryMode READ recoveryMode NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString firstLabel READ firstLabel NOTIFY changed)
    Q_PROPERTY(bool firstHidden READ firstHidden NOTIFY changed)
    Q_PROPERTY(QString secondLabel READ secondLabel NOTIFY changed)
    Q_PROPERTY(bool hasSecond READ hasSecond NOTIFY changed)
    Q_PROPERTY(QString first READ first WRITE setFirst NOTIFY fieldsChanged)
    Q_PROPERTY(QString second READ second WRITE setSecond NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString workingText READ workingText NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY changed)
    Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY changed)
    Q_PROPERTY(QString recoveryCode READ recoveryCode NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)

public:
    static constexpr int kMinimumPasswordLength = 10;  // UTF-16 code units, as typed

    // The container must outlive the model.
    explicit VaultLockModel(core::ProviderContainer &container, QObject *parent = nullptr);

    // The profile state that the vault screen loaded.
    void setProfileState(const api::VaultProfileState &state);

    QString view() const;
    bool recoveryMode() const { return m_recoveryMode; }
    QString title() const;
    QString body() const;
    QString firstLabel() const;
    bool firstHidden() const;
    QString secondLabel() const;
    bool hasSecond() const;
    QString first() const { return m_first; }
    void setFirst(const QString &text);
    QString second() const { return m_second; }
    void setSecond(const QString &text);
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    QString workingText() const;
    QString primaryLabel() const;
    bool primaryEnabled() const;
    QString secondaryLabel() const;
    bool secondaryEnabled() const;
    QString recoveryCode() const;
    QString copyLabel() const;

    // The primary button: create, "I've saved it", unlock or recover.
    Q_INVOKABLE void primary();
    // The quiet button of the unlock view: the other mode, with empty fields.
    Q_INVOKABLE void secondary();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void fieldsChanged();
    // A new view or mode: the first field takes the focus.
    void focusFirst();

private:
    QCoro::Task<> createVault();
    QCoro::Task<> unlockVault();
    void confirmSaved();
    bool hasRecoveryKit() const;
    void setError(QString error);
    void setBusy(bool busy);

    core::ProviderContainer &m_container;
    api::VaultProfileState m_state;
    bool m_hasState = false;
    bool m_recoveryMode = false;
    QString m_first;
    QString m_second;
    QString m_error;
    bool m_busy = false;
    bool m_copied = false;
    QString m_lastView;
    core::Subscription m_pending;
};

}  // namespace ostrel::vault
