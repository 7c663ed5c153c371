#include "features/network/presentation/network_screens.h"

#include "features/network/presentation/network_ui.h"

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

void registerNetworkQmlTypes(NetworkScreens *screens)
{
    const char *uri = "Ostrel.Network";
    const QString reason = QStringLiteral("made by NetworkScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "NetworkScreens", screens);
    qmlRegisterSingletonType<NetworkUi>(uri, 1, 0, "NetworkUi", [](QQmlEngine *, QJSEngine *) -> QObject * { return new NetworkUi; });
    qmlRegisterUncreatableType<DevSpeedLimitModel>(uri, 1, 0, "DevSpeedLimitModel", reason);
    qmlRegisterUncreatableType<MonitorHostBanModel>(uri, 1, 0, "MonitorHostBanModel", reason);
    qmlRegisterUncreatableType<RoutingProofModel>(uri, 1, 0, "RoutingProofModel", reason);
}

QUrl devSpeedLimitScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/DevSpeedLimitScreen.qml")); }

}  // namespace ostrel::network
