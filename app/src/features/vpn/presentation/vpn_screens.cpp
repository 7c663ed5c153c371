#include "features/vpn/presentation/vpn_screens.h"

#include "features/vpn/presentation/vpn_log_panel_model.h"

#include <ostrel/build_settings.h>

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

VpnDiagnosticsScreenModel *VpnScreens::diagnosticsModel(QObject *owner)
{
    return new VpnDiagnosticsScreenModel(m_navigation, build::kV2raySocksTokenSet, owner);
}

VpnLiveDiagModel *VpnScreens::diagnosticsLiveDiagModel(QObject *owner)
{
    return new VpnLiveDiagModel(m_container, VpnLiveDiagModel::Place::diagnostics, owner);
}

VpnXRayProbeModel *VpnScreens::xrayProbeModel(QObject *owner) { return new VpnXRayProbeModel(m_container, owner); }

VpnCurrentNodeModel *VpnScreens::currentNodeModel(QObject *owner) { return new VpnCurrentNodeModel(m_container, owner); }

VpnAuthTokenModel *VpnScreens::authTokenModel(QObject *owner) { return new VpnAuthTokenModel(m_container, owner); }

VpnReportPanelModel *VpnScreens::remoteConfigModel(QObject *owner)
{
    return new VpnReportPanelModel(m_container, VpnReportPanelModel::Report::remoteConfig, owner);
}

VpnReportPanelModel *VpnScreens::targetNodeModel(QObject *owner)
{
    return new VpnReportPanelModel(m_container, VpnReportPanelModel::Report::targetNode, owner);
}

VpnLogPanelModel *VpnScreens::diagnosticsLogModel(QObject *owner)
{
    return new VpnLogPanelModel(m_container, VpnLogPanelModel::Place::diagnostics, owner);
}

DevQuickVmessModel *VpnScreens::devQuickVmessModel(QObject *owner)
{
    // The developers' vmess test links, a build setting (empty in release builds).
    QStringList links;
    for (const std::string_view link : build::kDevVmessServers)
        links.append(QString::fromUtf8(link.data(), qsizetype(link.size())));
    return new DevQuickVmessModel(m_container, links, owner);
}

void registerVpnQmlTypes(VpnScreens *screens)
{
    const char *uri = "Ostrel.Vpn";
    qmlRegisterSingletonInstance(uri, 1, 0, "VpnScreens", screens);
}

QUrl vpnLocationsScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/OstrelLocationsScreen.qml")); }

QUrl byoAddScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/ByoAddServerScreen.qml")); }

QUrl byoManageScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/ByoManageScreen.qml")); }

QUrl vpnDiagnosticsScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/OstrelVpnDiagnosticsScreen.qml")); }

QUrl devQuickVmessScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/DevQuickVmessScreen.qml")); }

QUrl vpnHomeScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/vpn/OstrelVpnHomeScreen.qml")); }

}  // namespace ostrel::vpn
