/*
 * Builds the view models that QML pages ask for, and registers the module's types and page URLs. A
 * factory hands the asking object on as the new model's parent, so the model is deleted with it,
 * and two calls give two separate models. Models that open sheets or dialogs get callbacks from
 * here, which carry the container by reference and navigation by copy.
 */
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

// Both the panel and the month model get the same callback, so tapping an app in either opens the
// same sheet.
NetworkAnalyzerModel *NetworkScreens::networkAnalyzerModel(QObject *owner)
{
    auto *model = new NetworkAnalyzerModel(m_container, m_navigation, owner);
    // The cast gives null when the owner is not a visual item, and QPointer turns null once the
    // page is deleted. In both cases the callback below does nothing.
    QPointer<QQuickItem> page = qobject_cast<QQuickItem *>(owner);
    // The capture binds to the container itself, not to this object's member, so the callback does
    // not reach back into NetworkScreens.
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
    // The comparison is exact and case-sensitive, so "Transport" also ends up as the signal panel.
    return new DevNetworkPanelModel(panel == QLatin1String("transport") ? DevNetworkPanel::transport : DevNetworkPanel::signal,
                                    m_navigation, owner);
}

SignalPanelModel *NetworkScreens::signalPanelModel(QObject *owner)
{
    // With true the model polls by itself: its first read starts inside the constructor, then one
    // follows every second.
    return new SignalPanelModel(m_container.read(wifiInfoServiceProvider), true, owner);
}

TransportPanelModel *NetworkScreens::transportPanelModel(QObject *owner) { return new TransportPanelModel(owner); }

MonitorThrottleAlertHost *NetworkScreens::throttleAlertHost(QQuickItem *owner)
{
    // The item is passed twice: once as the place where dialogs are shown, once as the QObject
    // parent that deletes the host.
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
    // QML uses this very instance and does not take ownership of it, so it must outlive the
    // engine.
    qmlRegisterSingletonInstance(uri, 1, 0, "NetworkScreens", screens);
    // The engine calls this factory when the singleton is first needed and owns the object it
    // returns.
    qmlRegisterSingletonType<NetworkUi>(uri, 1, 0, "NetworkUi", [](QQmlEngine *, QJSEngine *) -> QObject * { return new NetworkUi; });
    qmlRegisterType<MonitorDashedBorder>(uri, 1, 0, "MonitorDashedBorder");
    qmlRegisterType<MonitorSparkline>(uri, 1, 0, "MonitorSparkline");
}

QUrl networkAnalyzerScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/NetworkAnalyzerScreen.qml")); }

QUrl monitorThrottleAlertHostUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/MonitorThrottleAlertHost.qml")); }

QUrl devNetworkPanelScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/DevNetworkPanelScreen.qml")); }

QUrl devSpeedLimitScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/DevSpeedLimitScreen.qml")); }

}  // namespace ostrel::network
