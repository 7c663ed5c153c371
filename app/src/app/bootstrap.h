#pragma once

#include "app/app_startup.h"
#include "core/providers/providers.h"

#include <api_host_resolver.h>
#include <http_client.h>

#include <QUrl>

#include <memory>
#include <vector>

class QObject;
class QQmlEngine;
class QQmlComponent;
class QQuickWindow;

namespace ostrel::auth {
class AuthScreens;
}
namespace ostrel::onboarding {
class OnboardingScreens;
}
namespace ostrel::settings {
class SettingsScreens;
}
namespace ostrel::identity {
class IdentityScreens;
}
namespace ostrel::mail {
class MailScreens;
}
namespace ostrel::affiliate {
class AffiliateScreens;
}
namespace ostrel::drive {
class DriveScreens;
}
namespace ostrel::esim {
class EsimScreens;
}
namespace ostrel::call {
class CallScreens;
}
namespace ostrel::vault {
class VaultScreens;
}
namespace ostrel::vpn {
class VpnScreens;
}
namespace ostrel::help {
class HelpScreens;
}
namespace ostrel::support {
class SupportScreens;
}
namespace ostrel::agents {
class AgentsScreens;
}
namespace ostrel::network {
class NetworkScreens;
}
namespace ostrel::settings {
class InvoiceScreens;
}

namespace ostrel::app {

class OstrelApp;

// The faces of the last run's first frame, built while the next start's window compiles.
inline constexpr auto kFirstFrameFacesKey = "ostrel.startup.first_frame_faces";

// The API transport of the run: one host list, one retrying client over it, and the API base
// every back-end client is built with (the list's current host when it was built).
struct ApiTransport {
    std::shared_ptr<api::ApiHostResolver> resolver;
    std::shared_ptr<api::HttpClient> client;
    QUrl base;

    static ApiTransport build(std::shared_ptr<platform::PreferencesStore> prefs);
    void close() const;
};

// The QML engine, made as soon as the application object exists: its loader thread compiles
// the window and the shell while start-up reads its stores, and then the first page while the
// rest is built. Handed to the interface, which shows the window with it. A plain engine: the
// app has no file selectors and no QML translation files, which an application engine would
// look up for every file it loads.
class QmlStart {
public:
    static QmlStart begin();

    QmlStart();
    QmlStart(QmlStart &&) noexcept;
    QmlStart &operator=(QmlStart &&) noexcept;
    ~QmlStart();  // the components first, then their engine

    // Starts compiling a component in the background; a component already compiling is left.
    void compile(const QUrl &component);
    std::unique_ptr<QQmlEngine> takeEngine();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QQmlEngine *m_compilingWith = nullptr;  // stays after the engine is taken
    std::vector<std::unique_ptr<QQmlComponent>> m_compiling;
};

// The providers that bootstrap replaces, given what start-up prepared and the transport: the
// preferences, the secure store, the session (with the restored bundle), the host list and
// the shared client, one client per back-end domain with its own time-out, and the theme
// over the preferences.
std::vector<core::Override> bootstrapOverrides(const StartupResult &startup, const ApiTransport &transport);

// What runs the interface: the provider container with the overrides, the root, the view
// models of the areas' pages, and the QML engine showing Main.qml. Destroyed in reverse
// order when the app ends. One per process: the pages' QML types are registered with it.
class WindowPlacementKeeper;

class AppRuntime {
public:
    AppRuntime(const StartupResult &startup, ApiTransport transport, QmlStart qml);
    ~AppRuntime();

    core::ProviderContainer &container() { return *m_container; }
    OstrelApp &root() { return *m_root; }
    QQuickWindow *window() const;

private:
    ApiTransport m_transport;
    std::unique_ptr<core::ProviderContainer> m_container;
    std::unique_ptr<OstrelApp> m_root;
    std::unique_ptr<auth::AuthScreens> m_authScreens;
    std::unique_ptr<onboarding::OnboardingScreens> m_onboardingScreens;
    std::unique_ptr<vault::VaultScreens> m_vaultScreens;
    std::unique_ptr<esim::EsimScreens> m_esimScreens;
    std::unique_ptr<vpn::VpnScreens> m_vpnScreens;
    std::unique_ptr<settings::SettingsScreens> m_settingsScreens;
    std::unique_ptr<identity::IdentityScreens> m_identityScreens;
    std::unique_ptr<support::SupportScreens> m_supportScreens;
    std::unique_ptr<help::HelpScreens> m_helpScreens;
    std::unique_ptr<agents::AgentsScreens> m_agentsScreens;
    std::unique_ptr<mail::MailScreens> m_mailScreens;
    std::unique_ptr<drive::DriveScreens> m_driveScreens;
    std::unique_ptr<call::CallScreens> m_callScreens;
    std::unique_ptr<network::NetworkScreens> m_networkScreens;
    std::unique_ptr<settings::InvoiceScreens> m_invoiceScreens;
    std::unique_ptr<affiliate::AffiliateScreens> m_affiliateScreens;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;  // Main.qml's window, before its engine
    std::unique_ptr<WindowPlacementKeeper> m_placement;
    QmlStart m_qml;  // until the window is loaded; its components go before their engine
};

// Sends the stored live-activity switch (absent: off) to the native side; a native side that
// is missing or fails counts as done.
QCoro::Task<void> pushLiveActivitySwitch(std::shared_ptr<platform::PreferencesStore> prefs);

// Bootstrap: the API transport, the live-activity switch for the native side (not awaited),
// the overrides, and the interface on the engine that the run made first. Throws when the
// interface cannot be shown.
std::unique_ptr<AppRuntime> bootstrap(const StartupResult &startup, QmlStart qml);

}  // namespace ostrel::app
