#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/network/presentation/dev_speed_limit_model.h"
#include "features/network/presentation/monitor_host_ban_model.h"
#include "features/network/presentation/dev_network_panel_model.h"
#include "features/network/presentation/monitor_throttle_dialog.h"
#include "features/network/presentation/signal_panel.h"
#include "features/network/presentation/transport_panel.h"
#include "features/network/presentation/network_analyzer_model.h"
#include "features/network/presentation/ping_panels.h"
#include "features/network/presentation/routing_proof_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::network {

// Makes the network monitor's view models for QML, as the singleton NetworkScreens of the
// module Ostrel.Network; the page or view that asks owns its model.
class NetworkScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    NetworkScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::network::DevSpeedLimitModel *devSpeedLimitModel(QObject *owner);
    Q_INVOKABLE ostrel::network::MonitorHostBanModel *hostBanModel(QObject *owner);
    Q_INVOKABLE ostrel::network::RoutingProofModel *routingProofModel(QObject *owner);
    Q_INVOKABLE ostrel::network::NetworkAnalyzerModel *networkAnalyzerModel(QObject *owner);
    Q_INVOKABLE ostrel::network::PingPanelModel *pingPanelModel(QObject *owner);
    Q_INVOKABLE ostrel::network::TraceroutePanelModel *traceroutePanelModel(QObject *owner);
    // panel "signal" or "transport" (anything else: signal).
    Q_INVOKABLE ostrel::network::DevNetworkPanelModel *devNetworkPanelModel(const QString &panel, QObject *owner);
    Q_INVOKABLE ostrel::network::SignalPanelModel *signalPanelModel(QObject *owner);
    Q_INVOKABLE ostrel::network::TransportPanelModel *transportPanelModel(QObject *owner);
    // The host's item shows the dialogs; the owner is that item.
    Q_INVOKABLE ostrel::network::MonitorThrottleAlertHost *throttleAlertHost(QQuickItem *owner);

private:
    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
};

// Registers NetworkScreens (the given instance) and NetworkUi in Ostrel.Network; once,
// before the first QML engine loads a network page.
void registerNetworkQmlTypes(NetworkScreens *screens);

QUrl devSpeedLimitScreenUrl();        // "/settings/developer/speed-limits"
QUrl networkAnalyzerScreenUrl();      // "/network"
QUrl monitorThrottleAlertHostUrl();   // placed by the shell over its branches
QUrl devNetworkPanelScreenUrl();      // "/settings/developer/signal" and "/transport"

}  // namespace ostrel::network
