/*
 * Wires the sign-in client and the one session into the provider container. The client override
 * builds a retrying transport over the resolver's hosts, and the session providers share
 * buildSession, which reads the secure store and that client. The start-up override adds a
 * restored bundle, a recorder for forced sign-outs and a freshness probe queued on the event loop.
 */
#include "features/auth/application/magic_link_providers.h"

#include "core/platform/platform_providers.h"
#include "features/auth/application/forced_sign_out.h"

#include <QTimer>

#include <retrying_http_client.h>
#include <tunnel_aware_client.h>

namespace ostrel::auth {

namespace {

std::shared_ptr<MagicLinkSession> buildSession(core::Ref &ref, std::optional<MobileAuthBundle> restored,
                                               MagicLinkSession::OnForcedSignOut onForcedSignOut,
                                               MagicLinkSession::Options options)
{
    // Read, not watched: a rebuild would drop the signed-in bundle.
    auto session = std::make_shared<MagicLinkSession>(ref.read(platform::secureStoreProvider),
                                                      ref.read(magicLinkClientProvider), std::move(restored),
                                                      std::move(onForcedSignOut), options);
    // The session object stays the same when it signs in or out, so its changed signal is what
    // makes watchers run again.
    ref.notifyOn(session.get(), &MagicLinkSession::changed);
    return session;
}

}  // namespace

core::Override magicLinkClientOverride(const core::Provider<std::shared_ptr<api::ApiHostResolver>> &resolverProvider)
{
    return magicLinkClientProvider.overrideWith([resolverProvider](core::Ref &ref) {
        api::RetryingHttpClientOptions options;
        options.connectTimeout = std::chrono::seconds(20);
        // The client addresses the web origin, and listing it here lets the transport send those
        // requests to the resolver's current host.
        options.extraApiOrigins = {api::productWebOrigin()};
        auto transport = std::make_shared<api::RetryingHttpClient>(
            std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), ref.watch(resolverProvider),
            std::move(options));
        // The closure shares ownership, so the transport exists until it is closed.
        ref.onDispose([transport] { transport->close(); });
        return std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), transport);
    });
}

const core::Provider<std::shared_ptr<MagicLinkSession>> magicLinkSessionProvider{
    "magicLinkSessionProvider", [](core::Ref &ref) { return buildSession(ref, std::nullopt, {}, {}); }};

core::Override magicLinkSessionOverride(std::optional<MobileAuthBundle> restored, MagicLinkSession::Options options)
{
    return magicLinkSessionProvider.overrideWith([restored, options](core::Ref &ref) {
        // The Ref of this build lasts as long as the session: nothing it watches rebuilds it.
        MagicLinkSession::OnForcedSignOut recorder = [ref](const QString &via, const std::exception_ptr &error) {
            forcedSignOutRecorder(ref, via, error);
        };
        // The session is also the timer's context: if it is destroyed before the event loop runs,
        // the probe is dropped and the raw pointer goes unused.
        auto session = buildSession(ref, restored, std::move(recorder), options);
        // Started once the build is over, so that whatever it changes reaches the watchers.
        if (restored)
            QTimer::singleShot(0, session.get(), [raw = session.get()] { raw->probeFreshness(); });
        return session;
    });
}

}  // namespace ostrel::auth
