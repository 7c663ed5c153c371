/*
 * Hands QML a factory that builds a new agents view model on each call, over the container and
 * navigation held here, and gives the page's address.
 */
#include "features/agents/presentation/agents_screens.h"

#include <QQmlEngine>

namespace ostrel::agents {

AgentsScreens::AgentsScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

AgentsScreenModel *AgentsScreens::agentsModel(QObject *owner)
{
    return new AgentsScreenModel(m_container, m_navigation, owner);
}

void registerAgentsQmlTypes(AgentsScreens *screens)
{
    const char *uri = "Ostrel.Agents";
    // QML gets this very instance, so it must outlive the engines that use it.
    qmlRegisterSingletonInstance(uri, 1, 0, "AgentsScreens", screens);
}

QUrl agentsScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/agents/OstrelAgentsScreen.qml")); }

}  // namespace ostrel::agents
