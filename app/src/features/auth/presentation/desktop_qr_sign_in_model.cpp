/*
 * Runs the device-code sign-in as a loop of two coroutines: fetch() gets a grant and arms a
 * one-shot timer, and tick() polls once and then re-arms, fetches anew or ends. The properties are
 * derived from the grant and a few flags, so each change to those is followed by stateChanged.
 * Each fetch takes a new generation stamp, and a coroutine that resumes with an outdated stamp, or
 * after the model stopped or went, leaves the grant and the timer alone.
 */
#include "features/auth/presentation/desktop_qr_sign_in_model.h"

#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/presentation/auth_texts.h"

#include <QPointer>

namespace ostrel::auth {

// A null factory falls back to the Qt timers: the first call gives the factory, the second makes
// the timer. An empty client kind becomes the platform's name.
DesktopQrSignInModel::DesktopQrSignInModel(core::ProviderContainer &container, OneShotTimerFactory timers,
                                           QString clientKind, QObject *parent)
    : QObject(parent), m_container(container), m_timer(timers ? timers() : qtOneShotTimers()()),
      m_clientKind(clientKind.isEmpty() ? desktopPlatformName() : std::move(clientKind))
{
}

DesktopQrSignInModel::~DesktopQrSignInModel()
{
    // The timer's callback holds a bare `this`, so it must not fire once destruction has begun.
    m_stopped = true;
    m_timer->cancel();
}

QString DesktopQrSignInModel::view() const
{
    // Tested before the grant, because a failed start also clears the grant and would otherwise
    // read as "loading".
    if (m_startFailed)
        return QStringLiteral("startFailed");
    if (!m_grant)
        return QStringLiteral("loading");
    // Declined wins over unreachable, as both can be set: a poll that fails and a next one that is
    // denied leave m_unreachable true.
    if (m_declined)
        return QStringLiteral("declined");
    if (m_unreachable)
        return QStringLiteral("unreachable");
    return QStringLiteral("waiting");
}

QString DesktopQrSignInModel::qrText() const { return m_grant ? m_grant->verificationUriComplete : QString(); }

QString DesktopQrSignInModel::userCode() const { return m_grant ? m_grant->userCode : QString(); }

QString DesktopQrSignInModel::statusText() const
{
    if (m_startFailed || !m_grant)
        return {};
    if (m_declined)
        return authText(QStringLiteral("auth.desktopQr.declined"));
    if (m_unreachable)
        return unreachableText();
    return authText(QStringLiteral("auth.desktopQr.waiting"));
}

bool DesktopQrSignInModel::statusIsError() const { return m_grant && !m_startFailed && (m_declined || m_unreachable); }

QString DesktopQrSignInModel::title() const { return authText(QStringLiteral("auth.desktopQr.title")); }
QString DesktopQrSignInModel::body() const { return authText(QStringLiteral("auth.desktopQr.body")); }
QString DesktopQrSignInModel::loadingText() const { return authText(QStringLiteral("auth.desktopQr.loading")); }
QString DesktopQrSignInModel::codeLabel() const { return authText(QStringLiteral("auth.desktopQr.codeLabel")); }
QString DesktopQrSignInModel::unreachableText() const { return authText(QStringLiteral("auth.errors.panelUnreachable")); }
QString DesktopQrSignInModel::tryAgainLabel() const { return authText(QStringLiteral("auth.desktopQr.tryAgain")); }
QString DesktopQrSignInModel::useEmailLabel() const { return authText(QStringLiteral("auth.desktopQr.useEmail")); }

void DesktopQrSignInModel::start()
{
    // The panel may call this each time it is shown; only the first call fetches.
    if (m_started || m_stopped)
        return;
    m_started = true;
    fetch();
}

void DesktopQrSignInModel::retryStart()
{
    if (m_stopped)
        return;
    // With no grant left after a failed start, clearing the flags makes view() "loading" while the
    // request runs.
    m_startFailed = false;
    m_unreachable = false;
    m_declined = false;
    emit stateChanged();
    fetch();
}

void DesktopQrSignInModel::tryAgain()
{
    if (!m_stopped)
        fetch();
}

void DesktopQrSignInModel::stop()
{
    // Nothing resets m_stopped, so start(), retryStart() and tryAgain() do nothing from here on.
    // The bump outdates a request that is still in flight.
    m_stopped = true;
    m_grants.bump();
    m_timer->cancel();
}

void DesktopQrSignInModel::arm(std::chrono::seconds interval)
{
    // One shot per call: with an interval of 5 s and an answer that takes 2 s, polls start 7 s
    // apart.
    m_timer->start(interval, [this] { tick(); });
}

QCoro::Task<> DesktopQrSignInModel::fetch()
{
    // No poll of the old grant may start while a new one is being requested; a poll already sent
    // is outdated by the bump.
    m_timer->cancel();
    const auto stamp = m_grants.bump();
    QPointer<DesktopQrSignInModel> self(this);
    auto client = m_container.read(magicLinkClientProvider);
    std::optional<api::DeviceLoginGrant> grant;
    try {
        grant = co_await client->deviceStart(m_clientKind);
    } catch (...) {
    }
    // `self` is tested first, since after the await the model may be gone and its members must not
    // be read. A newer fetch() makes this answer stale.
    if (!self || m_stopped || !m_grants.isCurrent(stamp))
        co_return;
    if (!grant) {
        m_grant.reset();
        m_startFailed = true;  // no timer: the user retries
        emit stateChanged();
        co_return;
    }
    m_grant = std::move(grant);
    m_declined = false;
    m_unreachable = false;
    m_startFailed = false;
    emit stateChanged();
    arm(m_grant->interval);
}

QCoro::Task<> DesktopQrSignInModel::tick()
{
    if (!m_grant || m_stopped)
        co_return;
    // Copied, because a fetch() during the await can replace or clear m_grant.
    const api::DeviceLoginGrant grant = *m_grant;
    // Reads the current stamp without bumping it: a poll supersedes nothing, but a later fetch()
    // supersedes the poll.
    const auto stamp = m_grants.stamp();
    QPointer<DesktopQrSignInModel> self(this);
    auto client = m_container.read(magicLinkClientProvider);
    auto session = m_container.read(magicLinkSessionProvider);
    m_polling = true;
    std::optional<api::DeviceLoginPoll> answer;
    try {
        answer = co_await client->devicePoll(grant.deviceCode);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_polling = false;
    if (m_stopped || !m_grants.isCurrent(stamp))
        co_return;
    if (!answer) {
        m_unreachable = true;  // no server text is shown; polling goes on with the same grant
        emit stateChanged();
        arm(grant.interval);
        co_return;
    }
    switch (answer->state) {
    case api::DeviceLoginState::pending:
        // The first answer after an outage takes the unreachable text away; otherwise a pending
        // poll changes nothing visible and emits nothing.
        if (m_unreachable) {
            m_unreachable = false;
            emit stateChanged();
        }
        arm(grant.interval);
        break;
    case api::DeviceLoginState::expired:
        // The expired code stays on show until the new grant arrives. No timer is armed here, as
        // fetch() arms it on success.
        fetch();
        break;
    case api::DeviceLoginState::denied:
        // Not re-armed: polling rests until the user asks for a new grant.
        m_declined = true;
        emit stateChanged();
        break;
    case api::DeviceLoginState::signedIn:
        // Stopped first, so that the bundle is never signed in twice.
        m_stopped = true;
        emit stateChanged();
        if (answer->bundle)
            session->signIn(*answer->bundle);
        break;
    }
}

}  // namespace ostrel::auth
