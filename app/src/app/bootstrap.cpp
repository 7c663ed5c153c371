#include "app/bootstrap.h"

#include "api/api_client_providers.h"
#include "api/api_providers.h"
#include "api/shared_prefs_host_store.h"
#include "core/platform/app_lifecycle.h"
#include "app/error_hooks.h"
#include "app/ostrel_app.h"
#include "app/seen_faces.h"
#include "app/window_placement.h"
#include "core/platform/first_frame_probe.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_providers.h"
#include "dev_config.h"
#include "features/affiliate/data/affiliate_offline_http_client.h"
#include "features/affiliate/presentation/affiliate_screens.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/auth/application/forced_sign_out.h"
#include "features/billing/application/billing_providers.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/drive/presentation/drive_screens.h"
#include "features/esim/data/esim_offline.h"
#include "features/esim/presentation/esim_screens.h"
#include "features/onboarding/presentation/onboarding_screens.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/i18n_ota_service.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/push/application/live_activity.h"
#include "features/push/application/push_providers.h"
#include "l10n/locale_settings.h"
#include "features/entitlement/application/granted_features_provider.h"
#include "features/settings/presentation/invoice_screens.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/wireguard_pairing.h"
#include "features/identity/presentation/identity_screen_model.h"
#include "features/network/application/legacy_destination_log_purge.h"
#include "features/network/presentation/network_screens.h"
#include "features/settings/presentation/settings_screens.h"
#include "features/call/application/call_dialling.h"
#include "features/call/presentation/call_screens.h"
#include "features/mail/presentation/mail_screens.h"
#include "features/vault/presentation/vault_screens.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "features/vpn/presentation/vpn_screens.h"
#include "features/agents/presentation/agents_screens.h"
#include "features/help/application/help_providers.h"
#include "features/help/presentation/help_screens.h"
#include "features/support/presentation/support_screens.h"
#include "l10n/translation_provider.h"
#include "router/page_components.h"
#include "ui/ostrel/ostrel_ui.h"
#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/shown_faces.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <api_origin.h>
#include <retrying_http_client.h>

#include <QDesktopServices>
#include <tunnel_aware_client.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTranslator>

#include <stdexcept>
#include <utility>

namespace ostrel::app {

namespace {

using namespace std::chrono_literals;

inline const QString kLiveActivityEnabledKey = QStringLiteral("ostrel.live_activity.enabled");

template <typename Client>
std::shared_ptr<Client> clientOver(const ApiTransport &transport, std::chrono::milliseconds timeout)
{
    return std::make_shared<Client>(transport.base, transport.client, timeout);
}

// A WireGuard pairing first lets the devices summary register this device.
QCoro::Task<> waitForDevicesSummary(core::Ref ref)
{
    QCoro::Task<api::DevicesSummary> loading = ref.settled(settings::devicesSummaryProvider);
    co_await std::move(loading);
}

}  // namespace

QCoro::Task<void> pushLiveActivitySwitch(std::shared_ptr<platform::PreferencesStore> prefs)
{
    const bool enabled = prefs->getBool(kLiveActivityEnabledKey).value_or(false);
    try {
        // The native side answers "not available" on this build.
        const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kLiveActivityPrefs));
        auto call = channel.invokeMethod(QStringLiteral("setEnabled"), QVariantMap{{QStringLiteral("enabled"), enabled}});
        co_await std::move(call);
    } catch (...) {
    }
}

namespace {

// The master switch first, then the stored picks; the native side answers neither here.
QCoro::Task<void> startLiveActivities(std::shared_ptr<platform::PreferencesStore> prefs)
{
    auto switching = pushLiveActivitySwitch(prefs);
    co_await std::move(switching);
    auto syncing = push::syncLiveActivityPicks(prefs);
    co_await std::move(syncing);
}

}  // namespace

ApiTransport ApiTransport::build(std::shared_ptr<platform::PreferencesStore> prefs)
{
    auto resolver = std::make_shared<api::ApiHostResolver>(api::resolveApiCandidates(),
                                                           std::make_shared<SharedPrefsHostStore>(std::move(prefs)));
    // No extra origins: a request to the web site stays on the web site. Only the sign-in
    // client, which calls the site's sign-in paths, treats that origin as an API origin.
    auto client = std::make_shared<api::RetryingHttpClient>(std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()),
                                                            resolver);
    return ApiTransport{resolver, client, resolver->current()};
}

void ApiTransport::close() const
{
    if (client)
        client->close();
    if (resolver)
        resolver->close();
}

std::vector<core::Override> bootstrapOverrides(const StartupResult &startup, const ApiTransport &transport)
{
    std::vector<core::Override> overrides;
    overrides.push_back(platform::sharedPreferencesProvider.overrideWithValue(startup.prefs));
    overrides.push_back(auth::magicLinkSessionOverride(startup.bundle));
    overrides.push_back(apiHostResolverProvider.overrideWithValue(transport.resolver));
    overrides.push_back(apiHttpClientProvider.overrideWithValue(transport.client));
    overrides.push_back(auth::authClientProvider.overrideWithValue(clientOver<api::AuthClient>(transport, 30s)));
    // The eSIM and affiliate clients go through their areas' offline read-cache clients, which
    // need the container: built on first read, each on its provider's Ref (kept for the run).
    overrides.push_back(esimClientProvider.overrideWith([transport](core::Ref &ref) {
        return std::make_shared<api::EsimClient>(transport.base, esim::esimOfflineHttpClient(ref, transport.client), 45s);
    }));
    overrides.push_back(billing::billingClientProvider.overrideWithValue(clientOver<api::BillingClient>(transport, 30s)));
    overrides.push_back(devicesClientProvider.overrideWithValue(clientOver<api::DevicesClient>(transport, 35s)));
    overrides.push_back(ticketsClientProvider.overrideWithValue(clientOver<api::TicketsClient>(transport, 30s)));
    overrides.push_back(vpnClientProvider.overrideWithValue(clientOver<api::VpnClient>(transport, 30s)));
    overrides.push_back(pushClientProvider.overrideWithValue(clientOver<api::PushClient>(transport, 30s)));
    overrides.push_back(affiliateClientProvider.overrideWith([transport](core::Ref &ref) {
        return std::make_shared<api::AffiliateClient>(transport.base,
                                                      affiliate::affiliateOfflineHttpClient(ref, transport.client), 30s);
    }));
    overrides.push_back(profileClientProvider.overrideWithValue(clientOver<api::ProfileClient>(transport, 30s)));
    // Transfers take a plain client of their own, with their own caps and time-out.
    overrides.push_back(driveClientProvider.overrideWithValue(std::make_shared<api::DriveClient>(
        transport.base, transport.client, std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), 30s, 600s,
        api::DriveClient::kMaxErrorBytes, api::DriveClient::kMaxDownloadBytes)));
    overrides.push_back(driveP2pClientProvider.overrideWithValue(clientOver<api::DriveP2pClient>(transport, 30s)));
    overrides.push_back(agentClientProvider.overrideWithValue(clientOver<api::AgentClient>(transport, 30s)));
    overrides.push_back(vaultClientProvider.overrideWithValue(clientOver<api::VaultClient>(transport, 30s)));
    overrides.push_back(mailClientProvider.overrideWithValue(clientOver<api::MailClient>(transport, 30s)));
    overrides.push_back(configClientProvider.overrideWithValue(clientOver<api::ConfigClient>(transport, 8s)));
    // The downloaded texts: the service start-up applied the cached texts with, now with its
    // client (no token, 10 s).
    if (startup.texts) {
        startup.texts->attachClient(std::make_shared<api::I18nBundleClient>(transport.base, transport.client, 10s));
        overrides.push_back(settings::i18nOtaServiceProvider.overrideWithValue(startup.texts));
    }
    overrides.push_back(blocklistClientProvider.overrideWithValue(clientOver<api::BlocklistClient>(transport, 35s)));
    overrides.push_back(ipOwnersClientProvider.overrideWithValue(clientOver<api::IpOwnersClient>(transport, 60s)));
    // The help centre reads the web site, not the API base, through the same shared client.
    overrides.push_back(help::helpClientProvider.overrideWithValue(
        std::make_shared<api::HelpClient>(api::webOrigin(), transport.client)));

    // What the areas' own defaults cannot know: the stores start-up opened and the sign-in
    // client over the shared host list.
    overrides.push_back(platform::secureStoreProvider.overrideWithValue(startup.secureStore));
    overrides.push_back(auth::magicLinkClientOverride(apiHostResolverProvider));
    // The VPN engine: the account client over the shared client, the server's "vpn" switch,
    // and the session's log lines in the shared VPN log.
    // Its origin is an API host's, so the shared client moves it to the current host like any
    // other back-end call; the web site's origin would leave it on the web site.
    overrides.push_back(vpn::mobileVpnClientOverride(apiHttpClientProvider, QUrl(api::originText(transport.base))));
    overrides.push_back(vpn::vpnServiceSwitchProvider.overrideWith([](core::Ref &ref) {
        return entitlement::appFeatureEnabled(ref.watch(entitlement::appFeatureSwitchesProvider), QStringLiteral("vpn"));
    }));
    overrides.push_back(vpn::vpnKillSwitchTestModeProvider.overrideWithValue(OstrelDevConfig::instance().killSwitchTestMode()));
    // Sign-out of the older session wipes the WireGuard key and pairings through the VPN area.
    overrides.push_back(auth::wireguardPairingWipeProvider.overrideWith([](core::Ref &ref) -> auth::WireguardPairingWipe {
        auto service = ref.watch(vpn::wireguardPairingServiceProvider);
        return [service] { return service->wipe(); };
    }));
    // Developer mode starts from the stored override; the settings home's footer sets it.
    overrides.push_back(vpn::devModeProvider.overrideWith([](core::Ref &) { return OstrelDevConfig::instance().devModeOn(); }));
    // The settings pages read the switches and the granted features through their own
    // providers, which follow the app's.
    overrides.push_back(settings::settingsFeatureSwitchesProvider.overrideWith(
        [](core::Ref &ref) { return ref.watch(entitlement::appFeatureSwitchesProvider); }));
    overrides.push_back(settings::settingsGrantedFeaturesProvider.overrideWith(
        [](core::Ref &ref) { return ref.watch(entitlement::grantedFeaturesProvider); }));
    overrides.push_back(call::callSettingsRowOverride());
    overrides.push_back(vpn::wireguardDevicesSummaryWaitProvider.overrideWith([](core::Ref &ref) -> vpn::WireguardDevicesSummaryWait {
        return [ref] { return waitForDevicesSummary(ref); };
    }));
    overrides.push_back(auth::vpnLogLineProvider.overrideWith([](core::Ref &ref) -> auth::VpnLogLine {
        auto log = ref.watch(vpn::vpnLogProvider);
        return [log](const QString &line) { log->add(line); };
    }));
    overrides.push_back(ui::ostrelThemeProvider.overrideWith([prefs = startup.prefs] {
        return std::make_shared<ui::OstrelThemeController>([prefs](core::Ref &) { return prefs; });
    }));
    return overrides;
}

QmlStart::QmlStart() = default;
QmlStart::QmlStart(QmlStart &&other) noexcept
    : m_engine(std::move(other.m_engine)), m_compilingWith(std::exchange(other.m_compilingWith, nullptr)),
      m_compiling(std::move(other.m_compiling))
{
}

QmlStart &QmlStart::operator=(QmlStart &&other) noexcept
{
    m_compiling = std::move(other.m_compiling);  // the old components before their engine
    m_engine = std::move(other.m_engine);
    m_compilingWith = std::exchange(other.m_compilingWith, nullptr);
    return *this;
}

QmlStart::~QmlStart() = default;

QmlStart QmlStart::begin()
{
    // With the design system's types: the window and the shell compile in the type loader's
    // thread while this one goes on, and the shipped fonts load in theirs.
    QmlStart start;
    start.m_engine = std::make_unique<QQmlEngine>();
    start.m_compilingWith = start.m_engine.get();
    QObject::connect(start.m_engine.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(start.m_engine.get(), &QQmlEngine::exit, qApp, &QCoreApplication::exit, Qt::QueuedConnection);
    // Qt's own texts (those of its fallback dialogs) in the system's language; the app's come
    // from its text tree.
    auto *qtTexts = new QTranslator(start.m_engine.get());
    if (qtTexts->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                      QStringLiteral(".qm")))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    installQmlErrorHook(*start.m_engine);
    ui::registerOstrelUiTypes(*start.m_engine);
    for (const QString &stem : {QStringLiteral("Main"), QStringLiteral("ShellPage")})
        start.compile(appQmlComponent(stem));
    return start;
}

void QmlStart::compile(const QUrl &component)
{
    if (!m_compilingWith || component.isEmpty())
        return;
    for (const auto &compiling : m_compiling) {
        if (compiling->url() == component)
            return;
    }
    m_compiling.push_back(std::make_unique<QQmlComponent>(m_compilingWith, component, QQmlComponent::Asynchronous));
}

std::unique_ptr<QQmlEngine> QmlStart::takeEngine()
{
    return std::move(m_engine);
}

namespace {

// The QML type loader asks this thread to set up each module it imports, through a posted
// event, and waits for it: served whenever start-up waits or between its steps, the loader
// goes on compiling meanwhile.
void serveTypeLoader() { QCoreApplication::sendPostedEvents(nullptr, QEvent::User); }

// The font threads are often still adding files when the types are registered.
void awaitFontFiles()
{
    using namespace std::chrono_literals;
    while (!ui::OstrelFonts::ostrelFontFilesAdded(100us))
        serveTypeLoader();
    while (!settings::endonymFontsAdded(100us))
        serveTypeLoader();
}

// The offscreen platform (tests, the journey) has a stand-in screen that is no user's: its
// windows keep the phone size and leave the stored placement alone.
bool placesOnScreen()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Main.qml's window: the root, and where it opens and how small it may get.
QVariantMap mainWindowProperties(OstrelApp *root, const platform::PreferencesStore *prefs)
{
    QVariantMap properties{{QStringLiteral("app"), QVariant::fromValue(root)},
                           {QStringLiteral("minimumWidth"), WindowPlacement::kMinimumSize.width()},
                           {QStringLiteral("minimumHeight"), WindowPlacement::kMinimumSize.height()}};
    QRect geometry(QPoint(0, 0), WindowPlacement::kPreferredSize);
    if (placesOnScreen()) {
        QList<QRect> available;
        if (QScreen *primary = QGuiApplication::primaryScreen())
            available.append(primary->availableGeometry());
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen != QGuiApplication::primaryScreen())
                available.append(screen->availableGeometry());
        }
        geometry = WindowPlacement::initialGeometry(available, prefs ? WindowPlacement::stored(*prefs) : std::nullopt);
        properties.insert(QStringLiteral("x"), geometry.x());
        properties.insert(QStringLiteral("y"), geometry.y());
        if (prefs && WindowPlacement::maximized(*prefs))
            properties.insert(QStringLiteral("visibility"), QVariant::fromValue(int(QWindow::Maximized)));
    }
    properties.insert(QStringLiteral("width"), geometry.width());
    properties.insert(QStringLiteral("height"), geometry.height());
    return properties;
}

// The faces that the last first frame drew, built while the window compiles.
void prepareFirstFrameFaces(const platform::PreferencesStore *prefs)
{
    if (!prefs)
        return;
    ui::prepareFaces(prefs->getStringList(QString::fromLatin1(kFirstFrameFacesKey)).value_or(QStringList()),
                     serveTypeLoader);
}

// Kept for the next start; unchanged faces are not written again.
void rememberFirstFrameFaces(platform::PreferencesStore &prefs, QQuickWindow &window)
{
    const QString key = QString::fromLatin1(kFirstFrameFacesKey);
    const QStringList faces = ui::shownFaces(window);
    if (prefs.getStringList(key) == faces)
        return;
    // A failed write costs the next start only time, and the user changed nothing: untold.
    const platform::PreferencesStore::Untold untold(prefs);
    static_cast<void>(prefs.setStringList(key, faces));
}

// The pages the first frame shows: the root stack's and those of the shell's current branch.
QList<QUrl> shownPageComponents(core::RouterState &state)
{
    QList<QUrl> components;
    QList<const core::PageStackModel *> stacks{state.pages()};
    if (const core::PageStackModel *branch = state.branch(state.branchIndex()))
        stacks.append(branch);
    for (const core::PageStackModel *stack : stacks) {
        for (const core::Page &page : stack->pages())
            components.append(page.component);
    }
    return components;
}

}  // namespace

AppRuntime::AppRuntime(const StartupResult &startup, ApiTransport transport, QmlStart qml)
    : m_transport(std::move(transport)), m_engine(qml.takeEngine()), m_qml(std::move(qml))
{
    if (!m_engine)
        throw std::runtime_error("the QML engine was not made");
    m_container = std::make_unique<core::ProviderContainer>(bootstrapOverrides(startup, m_transport));
    // The chosen language's texts would be fetched while the root is built: the request (and
    // the TLS set-up under it) waits for the first frame.
    if (startup.texts)
        startup.texts->holdRefreshes();
    // Each sign-in registers this device for push, without waiting.
    core::ProviderContainer &container = *m_container;
    m_root = std::make_unique<OstrelApp>(*m_container, platform::AppLifecycle::instance(),
                                         [&container] { container.read(push::pushRegistrarProvider)->registerDevice(); });

    // The sign-in and welcome pages move on through the router.
    core::Router &router = m_root->router();
    const auth::AuthNavigation navigation{
        .go = [&router](const QString &location) { router.go(location); },
        .canGoBack = [&router] { return router.canPop(); },
        .goBack = [&router] { router.pop(); },
    };
    m_authScreens = std::make_unique<auth::AuthScreens>(*m_container, navigation);
    m_onboardingScreens = std::make_unique<onboarding::OnboardingScreens>(*m_container, navigation);
    auth::registerAuthQmlTypes(m_authScreens.get());
    onboarding::registerOnboardingQmlTypes(m_onboardingScreens.get());
    m_esimScreens = std::make_unique<esim::EsimScreens>(
        *m_container, esim::EsimNavigation{
                          .push = [&router](const QString &location) { router.push(location); },
                          .go = [&router](const QString &location) { router.go(location); },
                          .pop = [&router] { router.pop(); },
                          .canPop = [&router] { return router.canPop(); },
                          .topLocation = [&router] { return router.location(); },
                          .watchRoute =
                              [&router](QObject *context, std::function<void()> changed) {
                                  QObject::connect(&router, &core::Router::changed, context, std::move(changed));
                              },
                          .openExternal = [](const QUrl &url) { QDesktopServices::openUrl(url); },
                      },
        platform::AppLifecycle::instance());
    esim::registerEsimScreens(m_esimScreens.get());
    // A tap on the eSIM tab reloads a stale catalogue, and the owned list when it shows.
    m_root->shell()->setEsimTabHooks({
        .refreshCatalogIfStale = [&container] { return esim::refreshEsimCatalogIfStale(container); },
        .refreshMyEsimsIfShown = [&container] { return esim::refreshMyEsimsIfShown(container); },
    });
    m_vaultScreens = std::make_unique<vault::VaultScreens>(
        *m_container, vault::VaultNavigation{
                          .push = [&router](const QString &location) { router.push(location); },
                          .pop = [&router] { router.pop(); },
                          .canPop = [&router] { return router.canPop(); },
                          .go = [&router](const QString &location) { router.go(location); },
                      });
    vault::registerVaultQmlTypes(m_vaultScreens.get());
    m_vpnScreens = std::make_unique<vpn::VpnScreens>(
        *m_container, vpn::VpnNavigation{
                          .push = [&router](const QString &location) { router.push(location); },
                          .pop = [&router] { router.pop(); },
                          .canPop = [&router] { return router.canPop(); },
                          .go = [&router](const QString &location) { router.go(location); },
                      });
    vpn::registerVpnQmlTypes(m_vpnScreens.get());
    const settings::SettingsNavigation settingsNavigation{
        .push = [&router](const QString &location) { router.push(location); },
        .pop = [&router] { router.pop(); },
        .canPop = [&router] { return router.canPop(); },
        .go = [&router](const QString &location) { router.go(location); },
    };
    settings::SettingsScreenParts settingsParts;
    settingsParts.toggleDevMode = [](platform::PreferencesStore &prefs) { return OstrelDevConfig::instance().toggle(prefs); };
    m_settingsScreens = std::make_unique<settings::SettingsScreens>(*m_container, settingsNavigation, settingsParts);
    settings::registerSettingsQmlTypes(m_settingsScreens.get());
    m_identityScreens = std::make_unique<identity::IdentityScreens>(*m_container, settingsNavigation);
    identity::registerIdentityQmlTypes(m_identityScreens.get());
    const core::PageNavigation pages{
        .push = [&router](const QString &location) { router.push(location); },
        .pop = [&router] { router.pop(); },
        .canPop = [&router] { return router.canPop(); },
        .go = [&router](const QString &location) { router.go(location); },
        .currentPath = [&router] { return QUrl(router.location()).path(); },
    };
    m_supportScreens = std::make_unique<support::SupportScreens>(*m_container, pages, platform::AppLifecycle::instance());
    support::registerSupportQmlTypes(m_supportScreens.get());
    m_helpScreens = std::make_unique<help::HelpScreens>(*m_container, pages);
    help::registerHelpQmlTypes(m_helpScreens.get());
    m_agentsScreens = std::make_unique<agents::AgentsScreens>(*m_container, pages);
    agents::registerAgentsQmlTypes(m_agentsScreens.get());
    m_networkScreens = std::make_unique<network::NetworkScreens>(*m_container, pages);
    network::registerNetworkQmlTypes(m_networkScreens.get());
    m_mailScreens = std::make_unique<mail::MailScreens>(
        *m_container, mail::mailPlatformOver([&router](const QString &location, const QVariant &extra) { router.push(location, extra); },
                                             [&router] { router.pop(); }, [&router] { return router.canPop(); },
                                             [&router](const QString &location) { router.go(location); }));
    mail::registerMailQmlTypes(m_mailScreens.get());
    drive::DriveNavigation driveNavigation;
    static_cast<core::PageNavigation &>(driveNavigation) = pages;
    driveNavigation.pushWith = [&router](const QString &location, const QVariant &extra) { router.push(location, extra); };
    m_driveScreens = std::make_unique<drive::DriveScreens>(*m_container, std::move(driveNavigation));
    drive::registerDriveQmlTypes(m_driveScreens.get());
    m_callScreens = std::make_unique<call::CallScreens>(
        *m_container, call::callPlatformOver([&router](const QString &location) { router.push(location); },
                                             [&router] { router.pop(); }, [&router] { return router.canPop(); },
                                             [&router](const QString &location) { router.go(location); }));
    call::registerCallQmlTypes(m_callScreens.get());
    m_invoiceScreens = std::make_unique<settings::InvoiceScreens>(
        *m_container, settings::InvoiceNavigation{
                          .push = [&router](const QString &location) { router.push(location); },
                          .pop = [&router] { router.pop(); },
                          .canPop = [&router] { return router.canPop(); },
                          .go = [&router](const QString &location) { router.go(location); },
                          .openNewTicketSheet = [this](QQuickItem *context, QString subject) {
                              return support::openNewTicketSheet(context, *m_container, std::move(subject));
                          },
                      });
    settings::registerInvoiceQmlTypes(m_invoiceScreens.get());
    m_affiliateScreens = std::make_unique<affiliate::AffiliateScreens>(
        *m_container, affiliate::AffiliateNavigation{
                          .push = [&router](const QString &location) { router.push(location); },
                          .pop = [&router] { router.pop(); },
                          .canPop = [&router] { return router.canPop(); },
                          .go = [&router](const QString &location) { router.go(location); },
                      });
    affiliate::registerAffiliateQmlTypes(m_affiliateScreens.get());
    static const bool textsRegistered = [] {
        l10n::registerTranslationQmlTypes();
        return true;
    }();
    Q_UNUSED(textsRegistered);
    awaitFontFiles();
    ui::registerOstrelUi(*m_engine);
    // With every type registered, the pages that the router opened at "/" compile while the
    // window is built.
    for (const QUrl &component : shownPageComponents(*m_root->routerState()))
        m_qml.compile(component);
    // The locale names' glyphs go behind the sans face before its first face is built.
    settings::loadEndonymFonts();
    prepareFirstFrameFaces(startup.prefs.get());
    m_root->awaitFirstFrame();
    {
        QQmlComponent main(m_engine.get(), appQmlComponent(QStringLiteral("Main")));
        m_window.reset(main.createWithInitialProperties(mainWindowProperties(m_root.get(), startup.prefs.get())));
        if (!m_window)
            throw std::runtime_error("the main window could not be loaded: " + main.errorString().toStdString());
    }
    m_qml = QmlStart();
    QQuickWindow *shown = window();
    if (!shown)
        throw std::runtime_error("the main window could not be loaded: its root is no window");
    // The window incubates what its pages build asynchronously, in the time between frames.
    if (!m_engine->incubationController())
        m_engine->setIncubationController(shown->incubationController());
    m_root->attachWindow(shown);
    if (placesOnScreen() && startup.prefs)
        m_placement = std::make_unique<WindowPlacementKeeper>(shown, startup.prefs);
    platform::installFirstFrameProbe(shown);
    // After the first frame its faces are kept, the held refreshes and the current locale's
    // downloaded texts are fetched (for the next start or change of language), and the chores
    // that nothing on screen waits for run.
    QObject::connect(shown, &QQuickWindow::frameSwapped, m_root.get(),
                     [&container, prefs = startup.prefs, shown, root = m_root.get()] {
                         if (prefs) {
                             const QStringList built =
                                 prefs->getStringList(QString::fromLatin1(kFirstFrameFacesKey)).value_or(QStringList());
                             rememberFirstFrameFaces(*prefs, *shown);
                             prepareSeenFaces(root, *prefs, built);
                             keepSeenFaces(root, *shown, root->router(), prefs);
                         }
                         const auto texts = container.read(settings::i18nOtaServiceProvider);
                         texts->releaseRefreshes();
                         texts->refresh(l10n::LocaleSettings::instance().currentLocale());
                         startLiveActivities(prefs);
                         network::purgeLegacyDestinationLog();
                         call::loadPhoneNumbersInBackground();
                         // The staged configurations of former runs; a tunnel of this run
                         // holds its directory's lock and keeps it.
                         vpn::removeStaleTunnelDirectories();
                     },
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

AppRuntime::~AppRuntime()
{
    m_qml = QmlStart();
    m_placement.reset();
    m_window.reset();
    m_engine.reset();
    m_networkScreens.reset();
    m_affiliateScreens.reset();
    m_invoiceScreens.reset();
    m_vpnScreens.reset();
    m_identityScreens.reset();
    m_settingsScreens.reset();
    m_agentsScreens.reset();
    m_helpScreens.reset();
    m_supportScreens.reset();
    m_callScreens.reset();
    m_mailScreens.reset();
    m_driveScreens.reset();
    m_vaultScreens.reset();
    m_esimScreens.reset();
    m_onboardingScreens.reset();
    m_authScreens.reset();
    m_root.reset();
    m_container.reset();
    m_transport.close();
}

QQuickWindow *AppRuntime::window() const
{
    return qobject_cast<QQuickWindow *>(m_window.get());
}

std::unique_ptr<AppRuntime> bootstrap(const StartupResult &startup, QmlStart qml)
{
    ApiTransport transport = ApiTransport::build(startup.prefs);
    return std::make_unique<AppRuntime>(startup, std::move(transport), std::move(qml));
}

}  // namespace ostrel::app
