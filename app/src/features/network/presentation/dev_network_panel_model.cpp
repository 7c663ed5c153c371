/*
 * Gives a developer tool page its fixed title and its way back, both settled by the panel and the
 * navigation passed to the constructor.
 */
#include "features/network/presentation/dev_network_panel_model.h"

namespace ostrel::network {

QString toString(DevNetworkPanel panel)
{
    return panel == DevNetworkPanel::signal ? QStringLiteral("DevNetworkPanel.signal") : QStringLiteral("DevNetworkPanel.transport");
}

DevNetworkPanelModel::DevNetworkPanelModel(DevNetworkPanel panel, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_panel(panel), m_navigation(std::move(navigation))
{
}

QString DevNetworkPanelModel::title() const
{
    return m_panel == DevNetworkPanel::transport ? QStringLiteral("TCP/UDP transport") : QStringLiteral("Wi-Fi signal");
}

void DevNetworkPanelModel::back()
{
    // Either callback may be unset, so each is tested before it is called.
    if (m_navigation.canPop && m_navigation.canPop() && m_navigation.pop)
        m_navigation.pop();
}

}  // namespace ostrel::network
