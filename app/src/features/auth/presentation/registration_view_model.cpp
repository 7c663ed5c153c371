/*
 * Drives the page that completes a pending registration: the age confirmation, the create request
 * and the way out. The pending registration lives in the container, and the model mirrors it
 * through a subscription so that the page follows its changes. create() checks everything
 * synchronously and sets the busy flag, then runCreate() sends the request, clears the pending
 * entry and signs the session in. Errors are kept as text keys and translated when read.
 */
#include "features/auth/presentation/registration_view_model.h"

#include "core/platform/crash_reporter.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/pending_registration.h"
#include "features/auth/presentation/auth_texts.h"

#include <api_host_resolver.h>
#include <magic_link_auth_client.h>

#include <QDesktopServices>
#include <QPointer>

namespace ostrel::auth {

namespace {

const QString kErrorExpired = QStringLiteral("auth.register.errorExpired");
const QString kErrorConsent = QStringLiteral("auth.register.errorConsent");

QUrl webPage(const QString &path)
{
    // Only the path is replaced; scheme and host stay those of the web origin.
    QUrl url = api::productWebOrigin();
    url.setPath(path);
    return url;
}

}  // namespace

QString registrationErrorKey(const std::optional<QString> &code)
{
    // A missing code equals none of these strings and so ends at the general failure text.
    if (code == QStringLiteral("auth.consent_required"))
        return kErrorConsent;
    if (code == QStringLiteral("auth.declaration_changed"))
        return QStringLiteral("auth.register.errorChanged");
    if (code == QStringLiteral("auth.registration_invalid"))
        return kErrorExpired;
    return QStringLiteral("auth.register.errorFailed");
}

RegistrationViewModel::RegistrationViewModel(core::ProviderContainer &container, AuthNavigation navigation,
                                             UrlOpener openUrl, Clock clock, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_openUrl(openUrl ? std::move(openUrl) : UrlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // The listener is set up before the first read, so that a change in between is not lost. It
    // captures `this`, so the subscription must not outlive the model.
    m_subscription = container.listen(pendingRegistrationProvider,
                                      [this](const std::optional<api::PendingRegistration> &pending) {
                                          m_pending = pending;
                                          emit stateChanged();
                                      });
    m_pending = container.read(pendingRegistrationProvider);
}

QString RegistrationViewModel::errorText() const
{
    // An explicit error wins. Without one, a missing registration is itself shown as expired, for
    // instance when the page opens with nothing pending.
    if (!m_errorKey.isEmpty())
        return authText(m_errorKey);
    return hasPending() ? QString() : authText(kErrorExpired);
}

QString RegistrationViewModel::lead() const
{
    if (!m_pending || !m_pending->email)
        return {};
    return authText(QStringLiteral("auth.register.lead"), {{QStringLiteral("email"), *m_pending->email}});
}

QString RegistrationViewModel::title() const { return authText(QStringLiteral("auth.register.title")); }
QString RegistrationViewModel::ageLabel() const { return authText(QStringLiteral("auth.register.ageLabel")); }
QString RegistrationViewModel::ageNote() const { return authText(QStringLiteral("auth.register.ageNote")); }
QString RegistrationViewModel::termsLabel() const { return authText(QStringLiteral("auth.register.terms")); }
QString RegistrationViewModel::privacyLabel() const { return authText(QStringLiteral("auth.register.privacy")); }
QString RegistrationViewModel::createLabel() const { return authText(QStringLiteral("auth.register.button")); }
QString RegistrationViewModel::cancelLabel() const { return authText(QStringLiteral("common.cancel")); }

void RegistrationViewModel::setError(const QString &key)
{
    m_errorKey = key;
    emit stateChanged();
}

void RegistrationViewModel::toggleAge()
{
    // The confirmation must not change while a request that relied on it is running.
    if (m_busy)
        return;
    m_ageConfirmed = !m_ageConfirmed;
    m_errorKey.clear();
    emit stateChanged();
}

void RegistrationViewModel::create()
{
    if (m_busy)
        return;
    // Read afresh from the container and checked against the clock now, since a registration that
    // was valid when the page opened may have expired while it was shown.
    const std::optional<api::PendingRegistration> pending = m_container.read(pendingRegistrationProvider);
    if (!pending || pending->expiredAt(m_clock())) {
        setError(kErrorExpired);
        return;
    }
    // Checked after expiry, so that nobody is asked to confirm their age for a registration that
    // can no longer be completed.
    if (!m_ageConfirmed) {
        setError(kErrorConsent);
        return;
    }
    // Set before the coroutine starts, so that a second press returns at the top of create() and
    // the token is not sent twice.
    m_busy = true;
    m_errorKey.clear();
    emit stateChanged();
    runCreate(*pending);
}

// Takes the registration by value: the coroutine keeps its own copy after create() has returned
// and the container's entry is cleared.
QCoro::Task<> RegistrationViewModel::runCreate(api::PendingRegistration pending)
{
    QPointer<RegistrationViewModel> self(this);
    // Held as locals, like the client and session below, because the screen may be gone after an
    // await and its members with it. The sign-in still completes then.
    core::ProviderContainer *container = &m_container;  // outlives the screen
    auto client = m_container.read(magicLinkClientProvider);
    auto session = m_container.read(magicLinkSessionProvider);
    std::optional<QString> refusalKey;
    std::exception_ptr unexpected;
    try {
        const MobileAuthBundle bundle =
            co_await client->completeRegistration(pending.declarationVersion, pending.registrationToken);
        // Cleared as soon as the server has accepted it and before signing in, so the used
        // registration is gone even if signIn() throws.
        container->set(pendingRegistrationProvider, std::optional<api::PendingRegistration>());
        co_await session->signIn(bundle);
    } catch (const api::MagicLinkException &error) {
        // Covers refusals from both awaited calls. The key waits in a local, since the model may
        // no longer exist to take it.
        refusalKey = registrationErrorKey(error.code());
    } catch (...) {
        unexpected = std::current_exception();
    }
    // Reported before the `self` test, so that a failure is recorded even when the user has left
    // the page.
    if (unexpected)
        platform::CrashReporter::instance().captureException(unexpected);
    if (!self)
        co_return;
    // Reached on success and on failure alike, which makes the page usable again.
    m_busy = false;
    if (refusalKey)
        m_errorKey = *refusalKey;
    emit stateChanged();
}

void RegistrationViewModel::leave()
{
    // Dropped before moving on, so that returning to this page does not find the abandoned
    // registration.
    m_container.set(pendingRegistrationProvider, std::optional<api::PendingRegistration>());
    if (m_navigation.go)
        m_navigation.go(QStringLiteral("/onboard/welcome"));
}

void RegistrationViewModel::openTerms() { m_openUrl(webPage(QStringLiteral("/terms"))); }

void RegistrationViewModel::openPrivacy() { m_openUrl(webPage(QStringLiteral("/privacy"))); }

}  // namespace ostrel::auth
