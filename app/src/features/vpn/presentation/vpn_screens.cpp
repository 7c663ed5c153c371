#include "features/vpn/presentation/vpn_screens.h"

#include "features/vpn/presentation/vpn_log_panel_model.h"

#include <QQmlEngine>

namespace ostrel::vpn {

VpnScreens::VpnScreens(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

VpnHomeModel *VpnScreens::homeModel(QObject *owner) { return new VpnHomeModel(m_container, m_navigation, owner); }

VpnLocationsModel *VpnScreens::locationsModel(QObject *owner)
{
    return new VpnLocationsModel(m_container, m_navigation, owner);
}

VpnByoAddModel *VpnScreens::byoAddModel(QObject *owner) { return new VpnByoAddModel(m_container, m_navigation, owner); }

VpnByoManageModel *VpnScreens::byoManageModel(const QString &nodeId, QObject *owner)
{
    return new VpnByoManageModel(m_container, m_navigation, nodeId, owner);
}

void registerVpnQmlTypes(VpnScreens *screens)
{
    const char *uri = "Ostrel.Vpn";
    const QString reason = QStringLiteral("made by VpnScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "VpnScreens", screens);
    qmlRegisterUncreatableType<VpnHomeModel>(uri, 1, 0, "VpnHomeModel", reason);
    qmlRegisterUncreatableType<VpnLogPanelModel>(uri, 1, 0, "VpnLogPanelModel", reason);
    qmlRegisterUncreatableType<VpnLocationsModel>(uri, 1, 0, "VpnLocationsModel", reason);
    qmlRegisterUncreatableType<VpnByoAddModel>(uri, 1, 0, "VpnByoAddModel", reason);
    qmlRegisterUncreatableType<VpnByoManageModel>(uri, 1, 0, "VpnByoManageModel", reason);
}

QUrl vpnLocationsScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/OstrelLocationsScreen.qml")); }

QUrl byoAddScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/ByoAddServerScreen.qml")); }

QUrl byoManageScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/ByoManageScreen.qml")); }

QUrl vpnHomeScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/OstrelVpnHomeScreen.qml")); }

}  // namespace ostrel::vpn
