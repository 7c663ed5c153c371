#include "features/network/presentation/network_screens.h"

#include "features/network/presentation/network_ui.h"

#include "features/network/presentation/monitor_app_sheet.h"

#include <QPointer>
#include <QQmlEngine>

namespace ostrel::network {

NetworkScreens::NetworkScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

DevSpeedLimitModel *NetworkScreens::devSpeedLimitModel(QObject *owner)
{
    return new DevSpeedLimitModel(m_container, m_navigation, owner);
}

MonitorHostBanModel *NetworkScreens::hostBanModel(QObject *owner) { return new MonitorHostBanModel(m_container, owner); }

RoutingProofModel *NetworkScreens::routingProofModel(QObject *owner) { return new RoutingProofModel(m_container, owner); }

NetworkAnalyzerModel *NetworkScreens::networkAnalyzerModel(QObject *owner)
{
    auto *model = new NetworkAnalyzerModel(m_container, m_navigation, owner);
    QPointer<QQuickItem> page = qobject_cast<QQuickItem *>(owner);
    const auto open = [page, &container = m_container](const QString &app) {
        if (page)
            showMonitorAppSheet(page, container, app);
    };
    model->panel()->setOpenApp(open);
    model->month()->setOpenApp(open);
    return model;
}

PingPanelModel *NetworkScreens::pingPanelModel(QObject *owner) { return new PingPanelModel(m_container, owner); }

TraceroutePanelModel *NetworkScreens::traceroutePanelModel(QObject *owner) { return new TraceroutePanelModel(m_container, owner); }

DevNetworkPanelModel *NetworkScreens::devNetworkPanelModel(const QString &panel, QObject *owner)
{
    return new DevNetworkPanelModel(panel == QLatin1String("transport") ? DevNetworkPanel::transport : DevNetworkPanel::signal,
                                    m_navigation, owner);
}

SignalPanelModel *NetworkScreens::signalPanelModel(QObject *owner)
{
    return new SignalPanelModel(m_container.read(wifiInfoServiceProvider), true, owner);
}

TransportPanelModel *NetworkScreens::transportPanelModel(QObject *owner) { return new TransportPanelModel(owner); }

MonitorThrottleAlertHost *NetworkScreens::throttleAlertHost(QQuickItem *owner)
{
    return new MonitorThrottleAlertHost(
        m_container, owner, showMonitorThrottleDialog,
        [&container = m_container, navigation = m_navigation](QQuickItem *context, const QString &app) {
            openMonitorThrottledApp(context, container, navigation, app);
        },
        owner);
}

void registerNetworkQmlTypes(NetworkScreens *screens)
{
    const char *uri = "Ostrel.Network";
    const QString reason = QStringLiteral("made by NetworkScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "NetworkScreens", screens);
    qmlRegisterSingletonType<NetworkUi>(uri, 1, 0, "NetworkUi", [](QQmlEngine *, QJSEngine *) -> QObject * { return new NetworkUi; });
    qmlRegisterUncreatableType<DevSpeedLimitModel>(uri, 1, 0, "DevSpeedLimitModel", reason);
    qmlRegisterUncreatableType<MonitorHostBanModel>(uri, 1, 0, "MonitorHostBanModel", reason);
    qmlRegisterUncreatableType<RoutingProofModel>(uri, 1, 0, "RoutingProofModel", reason);
    qmlRegisterUncreatableType<NetworkAnalyzerModel>(uri, 1, 0, "NetworkAnalyzerModel", reason);
    qmlRegisterUncreatableType<MonitorPanelModel>(uri, 1, 0, "MonitorPanelModel", reason);
    qmlRegisterUncreatableType<MonitorAppSheetModel>(uri, 1, 0, "MonitorAppSheetModel", reason);
    qmlRegisterUncreatableType<MonitorThrottleAlertHost>(uri, 1, 0, "MonitorThrottleAlertHost", reason);
    qmlRegisterUncreatableType<MonitorThrottleDialogTexts>(uri, 1, 0, "MonitorThrottleDialogTexts", reason);
    qmlRegisterUncreatableType<MonitorRowsModel>(uri, 1, 0, "MonitorRowsModel", reason);
    qmlRegisterUncreatableType<UsageMonthModel>(uri, 1, 0, "UsageMonthModel", reason);
    qmlRegisterUncreatableType<PathPanelModel>(uri, 1, 0, "PathPanelModel", reason);
    qmlRegisterUncreatableType<PingPanelModel>(uri, 1, 0, "PingPanelModel", reason);
    qmlRegisterUncreatableType<TraceroutePanelModel>(uri, 1, 0, "TraceroutePanelModel", reason);
    qmlRegisterType<MonitorDashedBorder>(uri, 1, 0, "MonitorDashedBorder");
    qmlRegisterType<MonitorSparkline>(uri, 1, 0, "MonitorSparkline");
    qmlRegisterUncreatableType<DevNetworkPanelModel>(uri, 1, 0, "DevNetworkPanelModel", reason);
    qmlRegisterUncreatableType<SignalPanelModel>(uri, 1, 0, "SignalPanelModel", reason);
    qmlRegisterUncreatableType<TransportPanelModel>(uri, 1, 0, "TransportPanelModel", reason);
}

QUrl networkAnalyzerScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/NetworkAnalyzerScreen.qml")); }

QUrl monitorThrottleAlertHostUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/MonitorThrottleAlertHost.qml")); }

QUrl devNetworkPanelScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/DevNetworkPanelScreen.qml")); }

QUrl devSpeedLimitScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/DevSpeedLimitScreen.qml")); }

}  // namespace ostrel::network
