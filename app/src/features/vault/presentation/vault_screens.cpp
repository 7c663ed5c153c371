/*
 * Makes the vault pages' models from one container and a copy of one navigation, offers that
 * factory to QML as a singleton, and names the QML page behind each route.
 */
#include "features/vault/presentation/vault_screens.h"

#include <QQmlEngine>

namespace ostrel::vault {

VaultScreens::VaultScreens(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

// The owner becomes the model's QObject parent, so the model is deleted along with it.
VaultScreenModel *VaultScreens::vaultModel(QObject *owner) { return new VaultScreenModel(m_container, m_navigation, owner); }

VaultItemModel *VaultScreens::itemModel(qint64 id, QObject *owner)
{
    return new VaultItemModel(m_container, m_navigation, id, owner);
}

VaultAddModel *VaultScreens::addModel(QObject *owner) { return new VaultAddModel(m_container, m_navigation, owner); }

void registerVaultQmlTypes(VaultScreens *screens)
{
    const char *uri = "Ostrel.Vault";
    // The QML engine does not take ownership of the instance; the caller must keep it alive while
    // QML can reach it.
    qmlRegisterSingletonInstance(uri, 1, 0, "VaultScreens", screens);
}

QUrl vaultScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vault/OstrelVaultScreen.qml")); }

QUrl vaultAddScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vault/OstrelVaultAddScreen.qml")); }

QUrl vaultItemScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vault/OstrelVaultItemScreen.qml")); }

}  // namespace ostrel::vault
