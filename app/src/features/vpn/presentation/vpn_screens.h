#pragma once

#include "core/providers/providers.h"
#include "features/vpn/presentation/vpn_byo_screens.h"
#include "features/vpn/presentation/vpn_diagnostics_models.h"
#include "features/vpn/presentation/vpn_home_model.h"
#include "features/vpn/presentation/vpn_locations_model.h"
#include "features/vpn/presentation/vpn_log_panel_model.h"
#include "features/vpn/presentation/vpn_navigation.h"

#include <QObject>
#include <QUrl>

namespace ostrel::vpn {

// Makes the VPN pages' view models for QML, as the singleton VpnScreens of the module
// Ostrel.Vpn; the page that asks owns its model.
class VpnScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    VpnScreens(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::vpn::VpnHomeModel *homeModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnLocationsModel *locationsModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnByoAddModel *byoAddModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnByoManageModel *byoManageModel(const QString &nodeId, QObject *owner);
    // The diagnostics page and its panels.
    Q_INVOKABLE ostrel::vpn::VpnDiagnosticsScreenModel *diagnosticsModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnLiveDiagModel *diagnosticsLiveDiagModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnXRayProbeModel *xrayProbeModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnCurrentNodeModel *currentNodeModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnAuthTokenModel *authTokenModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnReportPanelModel *remoteConfigModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnReportPanelModel *targetNodeModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::VpnLogPanelModel *diagnosticsLogModel(QObject *owner);
    Q_INVOKABLE ostrel::vpn::DevQuickVmessModel *devQuickVmessModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    VpnNavigation m_navigation;
};

// Registers VpnScreens (the given instance) in Ostrel.Vpn; once, before the first QML engine
// loads a VPN page.
void registerVpnQmlTypes(VpnScreens *screens);

QUrl vpnHomeScreenUrl();       // "/home", "/vpn"
QUrl vpnLocationsScreenUrl();  // "/vpn/locations"
QUrl byoAddScreenUrl();        // "/vpn/byo/add", "/vpn/local/add"
QUrl byoManageScreenUrl();     // "/vpn/byo/:nodeId", argument "nodeId"
QUrl vpnDiagnosticsScreenUrl();  // "/settings/vpn-diagnostics"
QUrl devQuickVmessScreenUrl();   // "/dev/vmess"

}  // namespace ostrel::vpn
