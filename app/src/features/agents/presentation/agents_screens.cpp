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
    const QString reason = QStringLiteral("made by AgentsScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "AgentsScreens", screens);
    qmlRegisterUncreatableType<AgentsScreenModel>(uri, 1, 0, "AgentsScreenModel", reason);
    qmlRegisterUncreatableType<AgentCreateModel>(uri, 1, 0, "AgentCreateModel", reason);
    qmlRegisterUncreatableType<AgentTokenModel>(uri, 1, 0, "AgentTokenModel", reason);
}

QUrl agentsScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/agents/OstrelAgentsScreen.qml")); }

}  // namespace ostrel::agents
