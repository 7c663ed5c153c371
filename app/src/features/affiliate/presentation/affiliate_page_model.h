#pragma once

#include "core/providers/providers.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/affiliate_models.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel::affiliate {

// How the affiliate pages move on, through the router.
struct AffiliateNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
};

// What every affiliate page shares: the offline banner and mark, the last known affiliate
// account (none while not loaded), the back action (pop, else "/affiliate") and toasts.
class AffiliatePageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *banner READ banner CONSTANT)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)

public:
    // The container must outlive the model.
    AffiliatePageModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    QObject *banner() { return &m_banner; }
    bool offline() const { return m_offline; }
    // The account as last loaded (kept while it reloads or after a failed reload).
    const api::Affiliate *affiliate() const { return m_affiliate.valueOrNull(); }
    const core::AsyncValue<api::Affiliate> &affiliateValue() const { return m_affiliate; }

    Q_INVOKABLE virtual void back();
    // Texts of the new language; a page that keeps made texts makes them again.
    Q_INVOKABLE virtual void retranslate() { emit changed(); }

signals:
    void changed();
    // kind is "success" or "error".
    void toast(const QString &message, const QString &kind);

protected:
    void push(const QString &location) const;
    // Pops when there is a page below, else goes to "/affiliate".
    void close() const;
    core::ProviderContainer &container() const { return m_container; }
    const AffiliateNavigation &navigation() const { return m_navigation; }

    // Keeps `value` as the provider last told and feeds the page's retry view from it; a retry
    // loads the provider again.
    template <typename T, typename Provider>
    core::Subscription watchInto(const Provider &provider, ui::OstrelAsyncRetryModel &retry, core::AsyncValue<T> &value)
    {
        core::ProviderContainer &providers = m_container;
        retry.setOnRetry([&providers, provider] { providers.invalidate(provider); });
        auto subscription = providers.listen(provider, [this, &retry, &value](const core::AsyncValue<T> &next) {
            value = next;
            retry.setValue(next);
            emit changed();
        });
        value = providers.read(provider);
        retry.setValue(value);
        return subscription;
    }

private:
    core::ProviderContainer &m_container;
    AffiliateNavigation m_navigation;
    offline::OfflineSnapshotBannerModel m_banner;
    bool m_offline = false;
    core::AsyncValue<api::Affiliate> m_affiliate;
    core::Subscription m_offlineWatch;
    core::Subscription m_affiliateWatch;
};

}  // namespace ostrel::affiliate
