/*
 * Holds the state behind the shell's tab bar: the marked tab, the tabs built so far, and the
 * hidden and badged ones. Taps go to the router, and the marked tab moves only when the router
 * reports its new branch, so links and redirects update it the same way. Feature switches arrive
 * through a subscription and the unread count through a setter.
 */
#include "router/shell_page_model.h"

#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/vpn/application/auto_connect.h"

namespace ostrel::app {

namespace {

QVariantList toVariants(const QList<ShellTab> &tabs)
{
    QVariantList out;
    for (ShellTab tab : tabs)
        out.append(int(tab));
    return out;
}

}  // namespace

QList<ShellTab> hiddenTabsFor(const entitlement::AppFeatureSwitchMap &switches)
{
    QList<ShellTab> hidden;
    if (!entitlement::appFeatureEnabled(switches, QStringLiteral("vpn")))
        hidden.append(ShellTab::Vpn);
    if (!entitlement::appFeatureEnabled(switches, QStringLiteral("esim")))
        hidden.append(ShellTab::Esim);
    if (!entitlement::appFeatureEnabled(switches, QStringLiteral("call")))
        hidden.append(ShellTab::Call);
    return hidden;
}

QList<ShellTab> badgedTabsFor(int unreadSupportReplies)
{
    if (unreadSupportReplies >= 1)
        return {ShellTab::Settings};
    return {};
}

ShellPageModel::ShellPageModel(core::ProviderContainer &container, core::Router &router, QObject *parent)
    : QObject(parent), m_router(router)
{
    m_switches = container.read(entitlement::appFeatureSwitchesProvider);
    m_switchesSubscription = container.listen(entitlement::appFeatureSwitchesProvider,
                                              [this](const entitlement::AppFeatureSwitchMap &next) { setSwitches(next); });
    // Built for the whole run, the auto-connect rule is switched off at start-up.
    m_autoConnectSubscription =
        container.listen(vpn::autoConnectProvider, [](const core::AsyncValue<vpn::AutoConnectState> &) {});
    // The index may be negative when the app starts outside the shell. currentTab() then answers
    // with the VPN tab, so that one is built first.
    m_currentTab = m_router.branchIndex();
    markBuilt(currentTab());
    connect(&m_router, &core::Router::changed, this, [this] {
        const int index = m_router.branchIndex();
        // The tab stays marked while a page outside the shell covers it.
        if (index >= 0 && index != m_currentTab) {
            m_currentTab = index;
            // Marked as built before currentTabChanged is sent, so a listener finds the new tab in
            // builtTabs.
            markBuilt(index);
            emit currentTabChanged();
        }
    });
}

void ShellPageModel::markBuilt(int tab)
{
    if (m_builtTabs.contains(tab))
        return;
    m_builtTabs.append(tab);
    emit builtTabsChanged();
}

QVariantList ShellPageModel::builtTabs() const
{
    QVariantList tabs;
    for (int tab : m_builtTabs)
        tabs.append(tab);
    return tabs;
}

int ShellPageModel::currentTab() const
{
    return m_currentTab < 0 ? int(ShellTab::Vpn) : m_currentTab;
}

QVariantList ShellPageModel::hiddenTabs() const
{
    return toVariants(hiddenTabsFor(m_switches));
}

QVariantList ShellPageModel::badgedTabs() const
{
    return toVariants(badgedTabsFor(m_unread));
}

void ShellPageModel::setKeyboardInset(qreal inset)
{
    // qFuzzyCompare compares relative to the values and does not work against 0, the inset of a
    // closed keyboard, hence the added 1.
    if (qFuzzyCompare(inset + 1, m_keyboardInset + 1))
        return;
    m_keyboardInset = inset;
    emit keyboardInsetChanged();
}

void ShellPageModel::setUnreadSupportReplies(int count)
{
    if (count == m_unread)
        return;
    m_unread = count;
    emit tabsChanged();
}

void ShellPageModel::setSwitches(const entitlement::AppFeatureSwitchMap &switches)
{
    // Compared before m_switches is overwritten; a switch that hides no tab causes no signal.
    const bool changed = hiddenTabsFor(switches) != hiddenTabsFor(m_switches);
    m_switches = switches;
    if (changed)
        emit tabsChanged();
}

void ShellPageModel::tapTab(int tab)
{
    if (tab < 0 || tab >= m_router.branchCount())
        return;
    // Read before goBranch, which may change the index. A tap on the open tab passes true below.
    const bool isCurrent = m_router.branchIndex() == tab;
    if (tab == int(ShellTab::Esim)) {
        if (m_esimHooks.refreshCatalogIfStale)
            m_esimHooks.refreshCatalogIfStale();
        if (isCurrent && m_router.location() == QLatin1String("/esim") && m_esimHooks.refreshMyEsimsIfShown)
            m_esimHooks.refreshMyEsimsIfShown();
    }
    m_router.goBranch(tab, isCurrent);
}

}  // namespace ostrel::app
