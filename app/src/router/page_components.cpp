/*
 * Maps the page names used by the route table to the QML components that show them. One table,
 * built on first use and not changed afterwards, feeds both the lookup and the placeholder test,
 * so the two agree on which pages have a screen. The route builders call pageComponent while they
 * assemble the table and store the address in the route. A name without an entry is not an error:
 * it gets the placeholder's address, so a page can be registered before its screen exists.
 */
#include "router/page_components.h"

#include "features/affiliate/presentation/affiliate_screens.h"
#include "features/agents/presentation/agents_screens.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/drive/presentation/drive_screens.h"
#include "features/call/presentation/call_screens.h"
#include "features/esim/presentation/esim_screens.h"
#include "features/help/presentation/help_screens.h"
#include "features/identity/presentation/identity_screen_model.h"
#include "features/mail/presentation/mail_screens.h"
#include "features/network/presentation/network_screens.h"
#include "features/onboarding/presentation/onboarding_screens.h"
#include "features/settings/presentation/invoice_screens.h"
#include "features/settings/presentation/settings_screens.h"
#include "features/support/presentation/support_screens.h"
#include "features/vault/presentation/vault_screens.h"
#include "features/vpn/presentation/vpn_screens.h"

#include <QHash>

namespace ostrel::app {

namespace {

// Pages that have a screen of their own; every other page of the table shows the placeholder.
const QHash<QString, QUrl> &builtPages()
{
    // A local static is filled once, on the first call, and C++ makes that safe when threads race
    // for it. Every screen function in the list therefore runs at that moment, whichever page was
    // asked for. To give a page its screen, add an entry whose key is exactly the name passed to
    // page() in the route table; case counts, and a misspelt key raises no error, the page just
    // keeps showing the placeholder. Keep the keys unique: with two entries for one key, QHash
    // keeps the later one.
    static const QHash<QString, QUrl> pages{
        {QStringLiteral("_Splash"), appQmlComponent(QStringLiteral("Splash"))},
        {QStringLiteral("OstrelFeatureUnavailableScreen"), appQmlComponent(QStringLiteral("FeatureUnavailablePage"))},
        {QStringLiteral("OstrelShellPage"), appQmlComponent(QStringLiteral("ShellPage"))},
        {QStringLiteral("RouterErrorPage"), appQmlComponent(QStringLiteral("RouterErrorPage"))},
        {QStringLiteral("MagicLinkVerifyScreen"), auth::magicLinkVerifyScreenUrl()},
        {QStringLiteral("RegistrationDeclarationScreen"), auth::registrationDeclarationScreenUrl()},
        {QStringLiteral("OstrelOnboardWelcomeScreen"), onboarding::onboardWelcomeScreenUrl()},
        {QStringLiteral("OstrelVaultScreen"), vault::vaultScreenUrl()},
        {QStringLiteral("OstrelEsimScreen"), esim::esimScreenUrl()},
        {QStringLiteral("OstrelEsimScopePlansScreen"), esim::esimScopePlansScreenUrl()},
        {QStringLiteral("OstrelEsimDetailScreen"), esim::esimDetailScreenUrl()},
        {QStringLiteral("OstrelEsimReviewScreen"), esim::esimReviewScreenUrl()},
        {QStringLiteral("OstrelEsimOrderScreen"), esim::esimOrderScreenUrl()},
        {QStringLiteral("OstrelEsimLiveDetailScreen"), esim::esimLiveDetailScreenUrl()},
        {QStringLiteral("OstrelOwnedEsimInstallScreen"), esim::esimInstallScreenUrl()},
        {QStringLiteral("OstrelEsimGuideScreen"), esim::esimGuideScreenUrl()},
        {QStringLiteral("OstrelEsimTopupScreen"), esim::esimTopupScreenUrl()},
        {QStringLiteral("OstrelVaultAddScreen"), vault::vaultAddScreenUrl()},
        {QStringLiteral("OstrelVaultItemScreen"), vault::vaultItemScreenUrl()},
        {QStringLiteral("OstrelVpnHomeScreen"), vpn::vpnHomeScreenUrl()},
        {QStringLiteral("OstrelAccountScreen"), settings::accountScreenUrl()},
        {QStringLiteral("OstrelProfileEditScreen"), settings::profileEditScreenUrl()},
        {QStringLiteral("OstrelDeleteAccountScreen"), settings::deleteAccountScreenUrl()},
        {QStringLiteral("OstrelDeletionPendingScreen"), settings::deletionPendingScreenUrl()},
        {QStringLiteral("OstrelDevicesScreen"), settings::devicesScreenUrl()},
        {QStringLiteral("OstrelSettingsScreen"), settings::settingsScreenUrl()},
        {QStringLiteral("KillSwitchScreen"), settings::killSwitchScreenUrl()},
        {QStringLiteral("OstrelDeveloperScreen"), settings::developerScreenUrl()},
        {QStringLiteral("OstrelLanguageScreen"), settings::languageScreenUrl()},
        {QStringLiteral("NotificationsScreen"), settings::notificationsScreenUrl()},
        {QStringLiteral("AppearanceScreen"), settings::appearanceScreenUrl()},
        {QStringLiteral("BlockedDomainsScreen"), settings::blockedDomainsScreenUrl()},
        {QStringLiteral("VpnSmartRouteRulesScreen"), settings::smartRouteRulesScreenUrl()},
        // Its route stays closed on this build; the page is complete behind it.
        {QStringLiteral("AutoConnectScreen"), settings::autoConnectScreenUrl()},
        {QStringLiteral("OstrelDeviceLinkScreen"), settings::deviceLinkScreenUrl()},
        {QStringLiteral("OstrelDeviceLinkScanScreen"), settings::deviceLinkScanScreenUrl()},
        {QStringLiteral("OstrelDeviceLinkConfirmScreen"), settings::deviceLinkConfirmScreenUrl()},
        {QStringLiteral("OstrelIdentityScreen"), identity::identityScreenUrl()},
        {QStringLiteral("OstrelLocationsScreen"), vpn::vpnLocationsScreenUrl()},
        {QStringLiteral("ByoAddServerScreen"), vpn::byoAddScreenUrl()},
        {QStringLiteral("ByoManageScreen"), vpn::byoManageScreenUrl()},
        {QStringLiteral("OstrelVpnDiagnosticsScreen"), vpn::vpnDiagnosticsScreenUrl()},
        {QStringLiteral("DevQuickVmessScreen"), vpn::devQuickVmessScreenUrl()},
        {QStringLiteral("OstrelHelpScreen"), help::helpScreenUrl()},
        {QStringLiteral("OstrelHelpArticleScreen"), help::helpArticleScreenUrl()},
        {QStringLiteral("OstrelSupportScreen"), support::supportScreenUrl()},
        {QStringLiteral("OstrelTicketDetailScreen"), support::ticketDetailScreenUrl()},
        {QStringLiteral("OstrelAgentsScreen"), agents::agentsScreenUrl()},
        {QStringLiteral("OstrelMailScreen"), mail::mailScreenUrl()},
        {QStringLiteral("OstrelMailNewAliasScreen"), mail::mailNewAliasScreenUrl()},
        {QStringLiteral("OstrelMailComposeScreen"), mail::mailComposeScreenUrl()},
        {QStringLiteral("OstrelMailMessagesScreen"), mail::mailMessagesScreenUrl()},
        {QStringLiteral("OstrelMailMessageScreen"), mail::mailMessageScreenUrl()},
        {QStringLiteral("OstrelDriveEntry"), drive::driveEntryScreenUrl()},
        {QStringLiteral("OstrelDriveFilesScreen"), drive::driveFilesScreenUrl()},
        {QStringLiteral("CallHomeScreen"), call::callHomeScreenUrl()},
        {QStringLiteral("OstrelDriveP2pScreen"), drive::driveP2pScreenUrl()},
        {QStringLiteral("DevSpeedLimitScreen"), network::devSpeedLimitScreenUrl()},
        {QStringLiteral("NetworkAnalyzerScreen"), network::networkAnalyzerScreenUrl()},
        {QStringLiteral("DevNetworkPanelScreen"), network::devNetworkPanelScreenUrl()},
        {QStringLiteral("OstrelInvoicesScreen"), settings::invoicesScreenUrl()},
        {QStringLiteral("OstrelInvoiceDetailScreen"), settings::invoiceDetailScreenUrl()},
        {QStringLiteral("AffiliateScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateScreen"))},
        {QStringLiteral("AffiliateReferralsScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateReferralsScreen"))},
        {QStringLiteral("AffiliateBalanceScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateBalanceScreen"))},
        {QStringLiteral("AffiliatePayoutsScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliatePayoutsScreen"))},
        {QStringLiteral("AffiliateShareScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateShareScreen"))},
        {QStringLiteral("AffiliatePayoutMethodsScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliatePayoutMethodsScreen"))},
        {QStringLiteral("AffiliatePayoutMethodDetailScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliatePayoutMethodDetailScreen"))},
        {QStringLiteral("AffiliatePaypalScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliatePaypalScreen"))},
        {QStringLiteral("AffiliateBankScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateBankScreen"))},
        {QStringLiteral("AffiliateWithdrawScreen"), affiliate::affiliateScreenUrl(QStringLiteral("AffiliateWithdrawScreen"))},
        {QStringLiteral("CallSmsThreadScreen"), call::callSmsThreadScreenUrl()},
        {QStringLiteral("CallVoicemailScreen"), call::callVoicemailScreenUrl()},
        {QStringLiteral("CallKeypadSheet"), call::callKeypadSheetUrl()},
        {QStringLiteral("CallNumbersSheet"), call::callNumbersSheetUrl()},
        {QStringLiteral("CallForwardingScreen"), call::callForwardingScreenUrl()},
        {QStringLiteral("CallGreetingScreen"), call::callGreetingScreenUrl()},
        {QStringLiteral("CallPlanScreen"), call::callPlanScreenUrl()},
        {QStringLiteral("CallBalanceScreen"), call::callBalanceScreenUrl()},
        {QStringLiteral("CallAutoTopupScreen"), call::callAutoTopupScreenUrl()},
        {QStringLiteral("CallVerifyPhoneScreen"), call::callVerifyPhoneScreenUrl()},
        {QStringLiteral("CallDetailScreen"), call::callDetailScreenUrl()},
        {QStringLiteral("CallContactScreen"), call::callContactScreenUrl()},
        {QStringLiteral("CallContactNewScreen"), call::callContactNewScreenUrl()},
        {QStringLiteral("CallInCallScreen"), call::callInCallScreenUrl()},
        {QStringLiteral("CallGetNumberScreen"), call::callGetNumberScreenUrl()},
        {QStringLiteral("CallNumberSearchScreen"), call::callNumberSearchScreenUrl()},
    };
    // Handing out a reference is fine because the static lives until the program ends. Each call
    // gives the same object and the hash is const, so iterators taken from it stay valid and can
    // be compared across calls.
    return pages;
}

}  // namespace

// builtPages calls this while its table is still being filled, so it must not look anything up
// there: entering a static's initialisation again from within itself is undefined behaviour. It
// works from the stem alone and needs no other state.
QUrl appQmlComponent(const QString &fileStem)
{
    // The stem goes in without folder or extension: "Splash" gives
    // "qrc:/qt/qml/Ostrel/qml/Splash.qml". Nothing checks that the file exists, so a wrong stem
    // still yields an address and shows up only when the component is loaded.
    return QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/qml/%1.qml").arg(fileStem));
}

// Tells whether pageComponent would fall back for this name. Both read the same table, so an entry
// added there changes both answers at once. A name that no route uses also counts as a placeholder
// page, since the route table is not consulted.
bool isPlaceholderPage(const QString &pageName)
{
    return !builtPages().contains(pageName);
}

// Called for each route made by page(), and by appRouterConfig for the shell and error pages. The
// result is stored in the configuration, so a route keeps the address found when it was built.
QUrl pageComponent(const QString &pageName)
{
    // The find and the end test use two separate calls to builtPages, which works only because
    // both return the same hash. Returning the table by value would compare iterators of two
    // different containers.
    const auto it = builtPages().constFind(pageName);
    // The end test has to come before the iterator is read. "OstrelVaultScreen" gives the address
    // from vaultScreenUrl(), while a name not in the table gives that of PlaceholderPage.qml.
    return it == builtPages().constEnd() ? appQmlComponent(QStringLiteral("PlaceholderPage")) : *it;
}

}  // namespace ostrel::app
