/*
 * Gives the affiliate pages their common state and their way out. The constructor subscribes to
 * the offline mark and to the account, and each notification stores the new value before it emits
 * changed, so getters read by the view are already up to date.
 */
#include "features/affiliate/presentation/affiliate_page_model.h"

#include "features/affiliate/application/affiliate_providers.h"
#include "features/offline/application/offline_since.h"

namespace ostrel::affiliate {

namespace {
const QString kFeature = QStringLiteral("affiliate");
}

AffiliatePageModel::AffiliatePageModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_banner(container)
{
    m_banner.setFeature(kFeature);
    m_offlineWatch = m_container.listen(offline::offlineSinceProvider(kFeature), [this](const std::optional<QDateTime> &since) {
        m_offline = since.has_value();
        emit changed();
    });
    // Read once here as well, so the flag is right from construction on and need not wait for a
    // first notification.
    m_offline = m_container.read(offline::offlineSinceProvider(kFeature)).has_value();
    m_affiliateWatch = m_container.listen(affiliateProvider, [this](const core::AsyncValue<api::Affiliate> &value) {
        m_affiliate = value;
        emit changed();
    });
    m_affiliate = m_container.read(affiliateProvider);
}

void AffiliatePageModel::back() { close(); }

void AffiliatePageModel::push(const QString &location) const
{
    if (m_navigation.push)
        m_navigation.push(location);
}

void AffiliatePageModel::close() const
{
    // A caller that supplies canPop must supply pop too, because only the former is tested.
    if (m_navigation.canPop && m_navigation.canPop()) {
        m_navigation.pop();
    } else if (m_navigation.go) {
        m_navigation.go(QStringLiteral("/affiliate"));
    }
}

}  // namespace ostrel::affiliate
