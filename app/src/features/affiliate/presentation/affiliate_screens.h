#pragma once

#include "core/providers/providers.h"
#include "features/affiliate/presentation/affiliate_detail_models.h"
#include "features/affiliate/presentation/affiliate_home_model.h"
#include "features/affiliate/presentation/affiliate_page_model.h"
#include "features/affiliate/presentation/affiliate_payout_models.h"
#include "features/affiliate/presentation/affiliate_share_model.h"
#include "features/affiliate/presentation/affiliate_withdraw_model.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

namespace ostrel::affiliate {

// Makes the affiliate pages' view models for QML, as the singleton AffiliateScreens of the
// module Ostrel.Affiliate; the page that asks owns its model.
class AffiliateScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    AffiliateScreens(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::affiliate::AffiliateHomeModel *homeModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliateReferralsModel *referralsModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliateBalanceModel *balanceModel(QObject *owner);
    // `ref`: the reference to open, empty or undefined for none.
    Q_INVOKABLE ostrel::affiliate::AffiliatePayoutsModel *payoutsModel(const QVariant &ref, QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliatePayoutMethodsModel *payoutMethodsModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliatePayoutMethodDetailModel *payoutMethodModel(const QString &type, QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliatePaypalModel *paypalModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliateBankModel *bankModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliateShareModel *shareModel(QObject *owner);
    Q_INVOKABLE ostrel::affiliate::AffiliateWithdrawModel *withdrawModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    AffiliateNavigation m_navigation;
};

// Registers AffiliateScreens (the given instance) and the QR item in Ostrel.Affiliate; once,
// before the first QML engine loads an affiliate page.
void registerAffiliateQmlTypes(AffiliateScreens *screens);

// The page of each affiliate route, by the router's page name; an empty URL for others.
QUrl affiliateScreenUrl(const QString &pageName);
// The router's page names of the affiliate area.
QStringList affiliatePageNames();

}  // namespace ostrel::affiliate
