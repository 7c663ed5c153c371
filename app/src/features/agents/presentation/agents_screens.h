#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/agents/presentation/agents_screen_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::agents {

// Makes the agents page's view model for QML, as the singleton AgentsScreens of the module
// Ostrel.Agents; the page that asks owns its model.
class AgentsScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    AgentsScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::agents::AgentsScreenModel *agentsModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
};

// Registers AgentsScreens (the given instance) in Ostrel.Agents; once, before the first QML
// engine loads the agents page.
void registerAgentsQmlTypes(AgentsScreens *screens);

QUrl agentsScreenUrl();  // "/agents"

}  // namespace ostrel::agents
