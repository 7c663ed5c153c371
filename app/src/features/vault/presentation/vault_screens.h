#pragma once

#include "core/providers/providers.h"
#include "features/vault/presentation/vault_add_model.h"
#include "features/vault/presentation/vault_item_model.h"
#include "features/vault/presentation/vault_lock_model.h"
#include "features/vault/presentation/vault_navigation.h"
#include "features/vault/presentation/vault_screen_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::vault {

// Makes the vault pages' view models for QML, as the singleton VaultScreens of the module
// Ostrel.Vault; the page that asks owns its model.
class VaultScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    VaultScreens(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::vault::VaultScreenModel *vaultModel(QObject *owner);
    Q_INVOKABLE ostrel::vault::VaultItemModel *itemModel(qint64 id, QObject *owner);
    Q_INVOKABLE ostrel::vault::VaultAddModel *addModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    VaultNavigation m_navigation;
};

// Registers VaultScreens (the given instance) in Ostrel.Vault; once, before the first QML
// engine loads a vault page.
void registerVaultQmlTypes(VaultScreens *screens);

QUrl vaultScreenUrl();      // "/vault"
QUrl vaultAddScreenUrl();   // "/vault/add"
QUrl vaultItemScreenUrl();  // "/vault/:id", argument "id" (an integer)

}  // namespace ostrel::vault
