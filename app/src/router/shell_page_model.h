#pragma once

#include "core/providers/providers.h"
#include "core/router/router.h"
#include "features/entitlement/domain/app_feature_switches.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

namespace ostrel::app {

// The shell's tabs in branch order: a tab's value is its branch index.
enum class ShellTab { Vpn = 0, Esim = 1, Call = 2, Affiliate = 3, Settings = 4 };

// The tabs whose feature is switched off: VPN, eSIM and phone line; the affiliate programme
// and the settings are never hidden.
QList<ShellTab> hiddenTabsFor(const entitlement::AppFeatureSwitchMap &switches);
// The settings tab carries a dot while support has unread replies.
QList<ShellTab> badgedTabsFor(int unreadSupportReplies);

// What the shell page shows above and in its tab bar, and what a tab tap does. The page binds
// to it; the rules live here.
class ShellPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QVariantList hiddenTabs READ hiddenTabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList badgedTabs READ badgedTabs NOTIFY tabsChanged)
    // The height the on-screen keyboard takes at the bottom of the window; the page sets it.
    Q_PROPERTY(qreal keyboardInset READ keyboardInset WRITE setKeyboardInset NOTIFY keyboardInsetChanged)
    // The tab bar and the home indicator stand below the branch unless the keyboard is open.
    Q_PROPERTY(bool tabBarShown READ tabBarShown NOTIFY keyboardInsetChanged)
    // The unread support replies, fed by the shell page's support watcher.
    Q_PROPERTY(int unreadSupportReplies READ unreadSupportReplies WRITE setUnreadSupportReplies NOTIFY tabsChanged)
    // The tabs shown at least once: a branch builds its pages when first shown, so that start-up
    // draws one tab, and keeps them from then on.
    Q_PROPERTY(QVariantList builtTabs READ builtTabs NOTIFY builtTabsChanged)

public:
    // What the eSIM area does on a tap of its tab; both empty until it provides them.
    struct EsimTabHooks {
        std::function<bool()> refreshCatalogIfStale;
        std::function<bool()> refreshMyEsimsIfShown;
    };

    // The container and the router must outlive the model.
    ShellPageModel(core::ProviderContainer &container, core::Router &router, QObject *parent = nullptr);

    int currentTab() const;
    QVariantList hiddenTabs() const;
    QVariantList badgedTabs() const;
    QVariantList builtTabs() const;
    qreal keyboardInset() const { return m_keyboardInset; }
    void setKeyboardInset(qreal inset);
    bool tabBarShown() const { return !(m_keyboardInset > 0); }

    void setEsimTabHooks(EsimTabHooks hooks) { m_esimHooks = std::move(hooks); }
    int unreadSupportReplies() const { return m_unread; }
    void setUnreadSupportReplies(int count);

    // A tap on a tab: switches to its branch; a tap on the current tab returns that branch to
    // its first page.
    Q_INVOKABLE void tapTab(int tab);

signals:
    void currentTabChanged();
    void tabsChanged();
    void keyboardInsetChanged();
    void builtTabsChanged();

private:
    void setSwitches(const entitlement::AppFeatureSwitchMap &switches);
    void markBuilt(int tab);

    core::Router &m_router;
    entitlement::AppFeatureSwitchMap m_switches;
    int m_unread = 0;
    qreal m_keyboardInset = 0;
    int m_currentTab = -1;
    QList<int> m_builtTabs;
    EsimTabHooks m_esimHooks;
    core::Subscription m_switchesSubscription;
    core::Subscription m_autoConnectSubscription;
};

}  // namespace ostrel::app
