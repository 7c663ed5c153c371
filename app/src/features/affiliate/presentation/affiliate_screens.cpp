/*
 * Builds the view models of the affiliate pages for QML and turns router page names into the URLs
 * of their QML files. A page calls the singleton's factory with itself as owner, and each call
 * makes a new model, which gets the shared container by reference and its own copy of the
 * navigation. The pages find the factory through the QML module, so registration has to come
 * before the first of them loads. One list of names answers both the URL lookup and the name
 * query, so a page added there is known to both.
 */
#include "features/affiliate/presentation/affiliate_screens.h"

#include "features/auth/presentation/qr_code_item.h"

#include <QQmlEngine>

namespace ostrel::affiliate {

namespace {
// Each page's QML file carries the router's page name.
const QStringList kPages{QStringLiteral("AffiliateScreen"),
                         QStringLiteral("AffiliateReferralsScreen"),
                         QStringLiteral("AffiliateBalanceScreen"),
                         QStringLiteral("AffiliatePayoutsScreen"),
                         QStringLiteral("AffiliateShareScreen"),
                         QStringLiteral("AffiliatePayoutMethodsScreen"),
                         QStringLiteral("AffiliatePayoutMethodDetailScreen"),
                         QStringLiteral("AffiliatePaypalScreen"),
                         QStringLiteral("AffiliateBankScreen"),
                         QStringLiteral("AffiliateWithdrawScreen")};
}  // namespace

AffiliateScreens::AffiliateScreens(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

AffiliateHomeModel *AffiliateScreens::homeModel(QObject *owner) { return new AffiliateHomeModel(m_container, m_navigation, owner); }

AffiliateReferralsModel *AffiliateScreens::referralsModel(QObject *owner)
{
    return new AffiliateReferralsModel(m_container, m_navigation, owner);
}

AffiliateBalanceModel *AffiliateScreens::balanceModel(QObject *owner) { return new AffiliateBalanceModel(m_container, m_navigation, owner); }

AffiliatePayoutsModel *AffiliateScreens::payoutsModel(const QVariant &ref, QObject *owner)
{
    // An undefined or null value from QML and an empty string all end as nullopt, so the model
    // sees a single form of "no reference".
    const QString text = ref.isValid() && !ref.isNull() ? ref.toString() : QString();
    return new AffiliatePayoutsModel(m_container, m_navigation, text.isEmpty() ? std::nullopt : std::optional<QString>(text), owner);
}

AffiliatePayoutMethodsModel *AffiliateScreens::payoutMethodsModel(QObject *owner)
{
    return new AffiliatePayoutMethodsModel(m_container, m_navigation, owner);
}

AffiliatePayoutMethodDetailModel *AffiliateScreens::payoutMethodModel(const QString &type, QObject *owner)
{
    return new AffiliatePayoutMethodDetailModel(m_container, m_navigation, type, owner);
}

// The nullptr is the constructor's own default for the timer source, spelled out only because the
// owner comes after it.
AffiliatePaypalModel *AffiliateScreens::paypalModel(QObject *owner) { return new AffiliatePaypalModel(m_container, m_navigation, nullptr, owner); }

AffiliateBankModel *AffiliateScreens::bankModel(QObject *owner) { return new AffiliateBankModel(m_container, m_navigation, owner); }

AffiliateShareModel *AffiliateScreens::shareModel(QObject *owner) { return new AffiliateShareModel(m_container, m_navigation, owner); }

AffiliateWithdrawModel *AffiliateScreens::withdrawModel(QObject *owner)
{
    return new AffiliateWithdrawModel(m_container, m_navigation, owner);
}

void registerAffiliateQmlTypes(AffiliateScreens *screens)
{
    const char *uri = "Ostrel.Affiliate";
    // QML gets this very object instead of creating one, so it must stay alive as long as the
    // engine uses it.
    qmlRegisterSingletonInstance(uri, 1, 0, "AffiliateScreens", screens);
    qmlRegisterType<auth::QrCodeItem>(uri, 1, 0, "AffQrCode");
}

QUrl affiliateScreenUrl(const QString &pageName)
{
    // The match is exact and case-sensitive: "AffiliateBankScreen" gives
    // "qrc:/ostrel/affiliate/AffiliateBankScreen.qml", while an unlisted name gives an empty URL
    // instead of a path to a file that may not exist.
    return kPages.contains(pageName) ? QUrl(QStringLiteral("qrc:/ostrel/affiliate/%1.qml").arg(pageName)) : QUrl();
}

QStringList affiliatePageNames() { return kPages; }

}  // namespace ostrel::affiliate
