/*
 * Builds the route table the router runs on. Small builders turn a path and a page name into a
 * route, and argument functions turn the path, query or extra of a match into the map the page
 * receives. appRouterConfig joins the pages outside the shell with five tab branches in a fixed
 * order, then adds the shell page, the error page and the top-level redirect it was handed. The
 * table is built up front, but its lambdas run later, at navigation, so whatever they capture must
 * still be valid then.
 */
#include "router/app_routes.h"

#include "core/router/route_match.h"
#include "dev_config.h"
#include "router/page_components.h"

#include <optional>

namespace ostrel::app {

namespace {

using core::PageArguments;
using core::Redirect;
using core::Route;
using core::RouteMatch;
using core::Router;

// The name does two jobs: it is the route's page and the key pageComponent looks up, so a name
// that differs by one letter from the key there shows the placeholder. Child paths have no leading
// slash: "locations" under "/vpn" stands for "/vpn/locations".
Route page(const char *path, const char *name, std::vector<Route> children = {}, PageArguments arguments = {})
{
    const QString pageName = QString::fromLatin1(name);
    return Route{.path = QString::fromLatin1(path),
                 .page = pageName,
                 .component = pageComponent(pageName),
                 .arguments = std::move(arguments),
                 .routes = std::move(children)};
}

// An alias with no page of its own. The target is a full location even when the path is relative:
// "enroll" under "/affiliate" leads to "/affiliate".
Route redirectTo(const char *path, const char *target)
{
    return Route{.path = QString::fromLatin1(path), .redirect = [to = QString::fromLatin1(target)](const RouteMatch &, const Router &) {
                     return to;
                 }};
}

// Closes a page behind a switch that is asked each time the redirect runs, not once at build time.
// It replaces any redirect the route already has, so it cannot be combined with integerIdOr on one
// route.
Route guarded(Route route, std::function<bool()> open, const char *otherwise)
{
    route.redirect = [open = std::move(open), to = QString::fromLatin1(otherwise)](const RouteMatch &, const Router &) {
        // An empty function counts as closed. It has to be tested before the call, because calling
        // an empty std::function throws.
        return open && open() ? QString() : to;
    };
    return route;
}

QString text(const char *s)
{
    return QString::fromLatin1(s);
}

// A query parameter, or none (a null QVariant) when absent.
QVariant queryOrNone(const RouteMatch &m, const char *name)
{
    return m.hasQueryParam(text(name)) ? QVariant(m.queryParam(text(name))) : QVariant();
}

// A number as the page takes it: surrounding blanks allowed, none when it is not one.
std::optional<qint64> parseInteger(const QString &value)
{
    // toLongLong returns 0 on failure, so only ok tells "abc" from "0". A number beyond 64 bits
    // fails as well: "9223372036854775808" gives none.
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A segment that is not an integer becomes 0, so "/settings/invoices/abc" gives id 0. The lambda
// keeps the two pointers, not copies of the text, and runs long after this call, so pass string
// literals; the same holds for pathText.
PageArguments pathInteger(const char *param, const char *argument)
{
    return [param, argument](const RouteMatch &m) {
        return QVariantMap{{text(argument), parseInteger(m.pathParam(text(param))).value_or(0)}};
    };
}

PageArguments pathText(const char *param, const char *argument)
{
    return [param, argument](const RouteMatch &m) { return QVariantMap{{text(argument), m.pathParam(text(param))}}; };
}

// The page takes only strict integers and has no fallback: any other id goes to `parent`.
Redirect integerIdOr(const char *parent)
{
    // The parameter name is fixed, so this fits only routes whose segment is ":id". "/vault/12"
    // stays and "/vault/abc" goes to "/vault", so an id let through never needs the arguments'
    // fallback to 0.
    return [to = text(parent)](const RouteMatch &m, const Router &) {
        return parseInteger(m.pathParam(QStringLiteral("id"))) ? QString() : to;
    };
}

// "mobile", "toll-free" or "tollFree", anything else "local"; none when absent.
QVariant numberType(const RouteMatch &m, const char *whenAbsent)
{
    // The search page passes "local" and so gets a type even when none was asked for. The
    // get-number page passes nullptr and gets a null QVariant, which keeps "not given" apart from
    // "local".
    if (!m.hasQueryParam(QStringLiteral("type")))
        return whenAbsent ? QVariant(text(whenAbsent)) : QVariant();
    const QString type = m.queryParam(QStringLiteral("type"));
    if (type == QLatin1String("mobile"))
        return QStringLiteral("mobile");
    // Both spellings come out as one value. Case counts, so "Toll-Free" ends up as "local".
    if (type == QLatin1String("toll-free") || type == QLatin1String("tollFree"))
        return QStringLiteral("tollFree");
    return QStringLiteral("local");
}

// Limits the segment to the four names listed, so the page never receives another one: "?tab=sms"
// gives "sms", while "?tab=SMS", "?tab=plan" or no tab gives "calls".
QString callSegment(const RouteMatch &m)
{
    const QString tab = m.queryParam(QStringLiteral("tab"));
    for (const char *segment : {"calls", "sms", "voicemail", "contacts"}) {
        if (tab == QLatin1String(segment))
            return tab;
    }
    return QStringLiteral("calls");
}

// Some of these paths begin like a branch's but stand outside the shell: "/call/keypad" and
// "/settings/devices/link" are here, while "/call/plan" and "/settings/devices" belong to their
// branches.
std::vector<Route> topLevelRoutes()
{
    // Forwards the code to the confirm page in settingsBranch, which reads it under the same name.
    // The code is encoded again because it goes into a new query string, where a raw "&" would cut
    // it short.
    Route link{.path = QStringLiteral("/link"), .redirect = [](const RouteMatch &m, const Router &) {
                   return QStringLiteral("/settings/devices/link/confirm?code=") +
                          core::encodeQueryComponent(m.queryParam(QStringLiteral("code")));
               }};
    return {
        page("/", "_Splash"),
        page("/login/verify", "MagicLinkVerifyScreen", {},
             [](const RouteMatch &m) { return QVariantMap{{QStringLiteral("token"), m.queryParam(QStringLiteral("token"))}}; }),
        link,
        page("/account/deletion-pending", "OstrelDeletionPendingScreen"),
        page("/onboard/welcome", "OstrelOnboardWelcomeScreen"),
        page("/onboard/register", "RegistrationDeclarationScreen"),
        page("/call/numbers", "CallNumbersSheet", {},
             [](const RouteMatch &) {
                 return QVariantMap{{QStringLiteral("sheet"), true}, {QStringLiteral("sheetColor"), QStringLiteral("surface")}};
             }),
        page("/call/keypad", "CallKeypadSheet", {},
             [](const RouteMatch &m) {
                 return QVariantMap{{QStringLiteral("sheet"), true},
                                    {QStringLiteral("sheetColor"), QStringLiteral("background")},
                                    {QStringLiteral("fromSms"), m.queryParam(QStringLiteral("from")) == QLatin1String("sms")}};
             }),
        page("/call/active", "CallInCallScreen"),
        page("/settings/devices/link", "OstrelDeviceLinkScanScreen"),
        // Registered, but the redirect sends every "/dev/" location home first.
        page("/dev/vmess", "DevQuickVmessScreen"),
    };
}

// "/home" and "/vpn" show the same page, but only "/home" is the branch's initial location.
// "byo/:nodeId" would also fit "byo/add", which is listed ahead of it.
core::ShellBranch vpnBranch()
{
    return {.routes = {
                page("/home", "OstrelVpnHomeScreen"),
                page("/vpn", "OstrelVpnHomeScreen",
                     {page("locations", "OstrelLocationsScreen"), page("local/add", "ByoAddServerScreen"),
                      page("byo/add", "ByoAddServerScreen"),
                      page("byo/:nodeId", "ByoManageScreen", {}, pathText("nodeId", "nodeId"))}),
                page("/network", "NetworkAnalyzerScreen"),
                redirectTo("/network-monitor", "/network"),
            }};
}

core::ShellBranch esimBranch()
{
    // Shared by three routes. The guide and top-up pages have no iccid segment of their own, so
    // they rely on the match carrying their parent's parameter.
    const auto iccid = pathText("iccid", "iccid");
    return {.routes = {page(
                "/esim", "OstrelEsimScreen",
                {
                    page("owned/:iccid", "OstrelEsimLiveDetailScreen",
                         {page("install", "OstrelOwnedEsimInstallScreen", {},
                               [](const RouteMatch &m) {
                                   return QVariantMap{{QStringLiteral("iccid"), m.pathParam(QStringLiteral("iccid"))},
                                                      {QStringLiteral("showQr"), m.queryParam(QStringLiteral("qr")) == QLatin1String("1")}};
                               }),
                          page("guide", "OstrelEsimGuideScreen", {}, iccid), page("topup", "OstrelEsimTopupScreen", {}, iccid)},
                         iccid),
                    page("region/:region", "OstrelEsimScopePlansScreen", {},
                         [](const RouteMatch &m) {
                             // Regions and countries share one page, and scope tells it what code
                             // means: "/esim/region/europe" gives "region" and "europe".
                             return QVariantMap{{QStringLiteral("scope"), QStringLiteral("region")},
                                                {QStringLiteral("code"), m.pathParam(QStringLiteral("region"))}};
                         }),
                    page("country/:iso", "OstrelEsimScopePlansScreen", {},
                         [](const RouteMatch &m) {
                             return QVariantMap{{QStringLiteral("scope"), QStringLiteral("country")},
                                                {QStringLiteral("code"), m.pathParam(QStringLiteral("iso"))}};
                         }),
                    page("review/:plan_code", "OstrelEsimReviewScreen", {},
                         [](const RouteMatch &m) {
                             // A quantity that is missing or not a number becomes 1, not 0 as ids
                             // do: "?qty=3" gives 3, "?qty=x" gives 1.
                             return QVariantMap{{QStringLiteral("planCode"), m.pathParam(QStringLiteral("plan_code"))},
                                                {QStringLiteral("qty"), parseInteger(m.queryParam(QStringLiteral("qty"))).value_or(1)}};
                         }),
                    page("orders/:order_id", "OstrelEsimOrderScreen", {}, pathInteger("order_id", "orderId")),
                    page(":plan_id", "OstrelEsimDetailScreen", {}, pathText("plan_id", "planId")),
                })}};
}

// The keypad, numbers and in-call pages also start with "/call/" but are registered in
// topLevelRoutes, outside this branch.
core::ShellBranch callBranch()
{
    return {.routes = {page(
                "/call", "CallHomeScreen",
                {
                    page("calls/:callId", "CallDetailScreen", {}, pathText("callId", "callId")),
                    page("contacts/new", "CallContactNewScreen", {},
                         [](const RouteMatch &m) { return QVariantMap{{QStringLiteral("number"), queryOrNone(m, "number")}}; }),
                    page("contacts/:contactId", "CallContactScreen", {}, pathText("contactId", "contactId")),
                    page("sms/:threadId", "CallSmsThreadScreen", {},
                         [](const RouteMatch &m) {
                             return QVariantMap{{QStringLiteral("threadId"), m.pathParam(QStringLiteral("threadId"))},
                                                {QStringLiteral("to"), queryOrNone(m, "to")}};
                         }),
                    page("voicemail/:messageId", "CallVoicemailScreen", {}, pathText("messageId", "messageId")),
                    page("voicemail-greeting", "CallGreetingScreen"),
                    page("plan", "CallPlanScreen"),
                    page("balance", "CallBalanceScreen"),
                    page("auto-top-up", "CallAutoTopupScreen"),
                    page("verify-phone", "CallVerifyPhoneScreen"),
                    page("get-number", "CallGetNumberScreen",
                         {page("search", "CallNumberSearchScreen", {},
                               [](const RouteMatch &m) {
                                   return QVariantMap{{QStringLiteral("country"), m.queryParam(QStringLiteral("country"))},
                                                      {QStringLiteral("numberType"), numberType(m, "local")}};
                               })},
                         [](const RouteMatch &m) {
                             // These three may be null, so the page can tell a filter that was not
                             // given from one that was.
                             return QVariantMap{{QStringLiteral("country"), queryOrNone(m, "country")},
                                                {QStringLiteral("area"), queryOrNone(m, "area")},
                                                {QStringLiteral("numberType"), numberType(m, nullptr)}};
                         }),
                    page("forwarding", "CallForwardingScreen"),
                },
                [](const RouteMatch &m) { return QVariantMap{{QStringLiteral("segment"), callSegment(m)}}; })}};
}

core::ShellBranch affiliateBranch()
{
    // page() takes no redirect, so it is set on the finished route. That must happen before the
    // list below is written, because the list copies the route.
    Route methodDetail = page(":type", "AffiliatePayoutMethodDetailScreen", {}, pathText("type", "type"));
    methodDetail.redirect = [](const RouteMatch &m, const Router &) {
        // Exact, case-sensitive match: "/affiliate/payout-methods/card" goes back to the list of
        // methods, "/affiliate/payout-methods/bank" stays.
        const QString type = m.pathParam(QStringLiteral("type"));
        return type == QLatin1String("bank") || type == QLatin1String("paypal") ? QString()
                                                                                 : QStringLiteral("/affiliate/payout-methods");
    };
    return {.routes = {page("/affiliate", "AffiliateScreen",
                            {
                                redirectTo("enroll", "/affiliate"),
                                page("withdraw", "AffiliateWithdrawScreen"),
                                page("payout-methods", "AffiliatePayoutMethodsScreen", {methodDetail}),
                                page("payout/paypal", "AffiliatePaypalScreen"),
                                page("payout/bank", "AffiliateBankScreen"),
                                page("referrals", "AffiliateReferralsScreen"),
                                page("balance", "AffiliateBalanceScreen"),
                                page("payouts", "AffiliatePayoutsScreen", {},
                                     [](const RouteMatch &m) { return QVariantMap{{QStringLiteral("ref"), queryOrNone(m, "ref")}}; }),
                                page("share", "AffiliateShareScreen"),
                            })}};
}

// The vault, drive, mail, identity and agents pages belong to this branch too, so the router
// counts them under the same tab as settings.
core::ShellBranch settingsBranch(const AppRouteGuards &guards)
{
    Route vault = page("/vault", "OstrelVaultScreen",
                       {page("add", "OstrelVaultAddScreen"), page(":id", "OstrelVaultItemScreen", {}, pathInteger("id", "id"))});
    // back() is the ":id" page only while that stays the last child. A child added after it would
    // take this redirect instead and leave item ids unchecked.
    vault.routes.back().redirect = integerIdOr("/vault");
    Route volume = page("volume/:id", "OstrelDriveFilesScreen", {}, [](const RouteMatch &m) {
        QVariantMap arguments{{QStringLiteral("id"), parseInteger(m.pathParam(QStringLiteral("id"))).value_or(0)}};
        // The name comes from the navigation's extra, not from the address. Anything but a QString
        // there becomes a null name, and the key is in the map either way.
        arguments.insert(QStringLiteral("name"), m.extra.typeId() == QMetaType::QString ? m.extra : QVariant());
        return arguments;
    });
    volume.redirect = integerIdOr("/drive");
    return {.routes = {
                page("/settings", "OstrelSettingsScreen",
                     {
                         page("notifications", "NotificationsScreen"),
                         page("language", "OstrelLanguageScreen"),
                         guarded(page("kill-switch", "KillSwitchScreen"), guards.killSwitchTestMode, "/settings"),
                         redirectTo("auto-connect", "/settings"),
                         page("appearance", "AppearanceScreen"),
                         page("account", "OstrelAccountScreen"),
                         page("devices", "OstrelDevicesScreen",
                              {page("link/code", "OstrelDeviceLinkScreen"),
                               page("link/confirm", "OstrelDeviceLinkConfirmScreen", {},
                                    [](const RouteMatch &m) {
                                        return QVariantMap{{QStringLiteral("code"), m.queryParam(QStringLiteral("code"))}};
                                    })}),
                         page("vpn-rules", "VpnSmartRouteRulesScreen"),
                         page("vpn-blocklist", "BlockedDomainsScreen"),
                         page("support", "OstrelSupportScreen",
                              {page("ticket/:id", "OstrelTicketDetailScreen", {}, pathInteger("id", "id"))}),
                         page("invoices", "OstrelInvoicesScreen", {page(":id", "OstrelInvoiceDetailScreen", {}, pathInteger("id", "id"))}),
                         page("help", "OstrelHelpScreen", {page(":slug", "OstrelHelpArticleScreen", {}, pathText("slug", "slug"))}),
                         page("profile/edit", "OstrelProfileEditScreen"),
                         page("delete-account", "OstrelDeleteAccountScreen"),
                         guarded(page("vpn-diagnostics", "OstrelVpnDiagnosticsScreen"), guards.devMode, "/settings"),
                         guarded(page("developer", "OstrelDeveloperScreen",
                                      {page("signal", "DevNetworkPanelScreen", {},
                                            [](const RouteMatch &) { return QVariantMap{{QStringLiteral("panel"), QStringLiteral("signal")}}; }),
                                       page("transport", "DevNetworkPanelScreen", {},
                                            [](const RouteMatch &) { return QVariantMap{{QStringLiteral("panel"), QStringLiteral("transport")}}; }),
                                       page("speed-limits", "DevSpeedLimitScreen")}),
                                 guards.devMode, "/settings"),
                     }),
                redirectTo("/more", "/settings"),
                vault,
                page("/drive", "OstrelDriveEntry", {page("p2p", "OstrelDriveP2pScreen"), volume}),
                page("/mail", "OstrelMailScreen",
                     {page("new", "OstrelMailNewAliasScreen"),
                      page("compose", "OstrelMailComposeScreen", {},
                           [](const RouteMatch &m) {
                               // The draft must be a map; an extra of another type gives the page
                               // a null draft.
                               return QVariantMap{{QStringLiteral("draft"), m.extra.typeId() == QMetaType::QVariantMap ? m.extra : QVariant()}};
                           }),
                      page("messages", "OstrelMailMessagesScreen", {page(":id", "OstrelMailMessageScreen", {}, pathText("id", "id"))})}),
                page("/identity", "OstrelIdentityScreen"),
                page("/agents", "OstrelAgentsScreen"),
                page("/unavailable", "OstrelFeatureUnavailableScreen"),
            }};
}

}  // namespace

// The lambdas ask the shared instance at each call and store no value, so a switch changed while
// the app runs counts at the next check.
AppRouteGuards devConfigGuards()
{
    return {.devMode = [] { return OstrelDevConfig::instance().devModeOn(); },
            .killSwitchTestMode = [] { return OstrelDevConfig::instance().killSwitchTestMode(); }};
}

core::RouterConfig appRouterConfig(core::Redirect redirect, AppRouteGuards guards)
{
    core::RouterConfig config;
    config.routes = topLevelRoutes();
    config.shell.page = QStringLiteral("OstrelShellPage");
    config.shell.component = pageComponent(config.shell.page);
    // A branch's position is its tab number: ShellPageModel passes a tab's value straight to
    // goBranch. Change this order only together with kBranchInitialLocations and ShellTab.
    config.shell.branches = {vpnBranch(), esimBranch(), callBranch(), affiliateBranch(), settingsBranch(guards)};
    // Pairs branches and locations by position: index 2 is callBranch and "/call". The loop counts
    // branches, so the array needs an entry for each; a sixth branch alone would read past its
    // end.
    for (std::size_t i = 0; i < config.shell.branches.size(); ++i)
        config.shell.branches[i].initialLocation = QString::fromLatin1(kBranchInitialLocations[i]);
    config.redirect = std::move(redirect);
    config.redirectLimit = 5;
    config.errorPage = QStringLiteral("RouterErrorPage");
    config.errorComponent = pageComponent(config.errorPage);
    return config;
}

}  // namespace ostrel::app
