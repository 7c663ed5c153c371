#pragma once

#include "core/async/detail/outcome.h"
#include "core/providers/providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"

#include <exceptions.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ostrel::auth {

// A back-end call was asked for while nobody is signed in.
class SessionStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The current access token; throws SessionStateError "BFF call attempted while signed out".
QString currentAccessToken(const MagicLinkSession &session);

// What a call fails with when the session changed under it: 401 "unauthorized".
api::OstrelApiException unauthorizedError();

// Whether a failure is the back end's 401 answer.
bool isUnauthorizedAnswer(const std::exception_ptr &error);

namespace detail {

template <typename T>
struct TaskResult;
template <typename T>
struct TaskResult<QCoro::Task<T>> {
    using type = T;
};

// Compares the user of the bundle now current with `expected`'s.
bool sameUser(const BundleRef &current, const BundleRef &expected);

template <typename T>
QCoro::Task<T> runWithAutoRefresh(std::shared_ptr<MagicLinkSession> session,
                                  std::function<QCoro::Task<T>(QString accessToken)> call)
{
    const BundleRef before = session->bundle();
    const SessionStamp stamp = session->stamp();
    const QString token = currentAccessToken(*session);

    QCoro::Task<T> firstCall = call(token);
    core::detail::Outcome<T> first = co_await core::detail::captureOutcome(std::move(firstCall));
    if (!first.error) {
        if (session->bundle() != before)
            throw unauthorizedError();  // the result belongs to a session that is gone
        co_return first.take();
    }
    if (!isUnauthorizedAnswer(first.error))
        std::rethrow_exception(first.error);

    const BundleRef expired = session->bundle();
    if (!expired || !session->isCurrent(stamp))
        std::rethrow_exception(first.error);
    if (expired->tokens.accessToken != token) {
        // Refused for a token another caller has replaced already: the current one has not been
        // refused, and refreshing it would rotate the pair under every other call in flight.
        QCoro::Task<T> resentCall = call(expired->tokens.accessToken);
        core::detail::Outcome<T> resent = co_await core::detail::captureOutcome(std::move(resentCall));
        if (resent.error)
            std::rethrow_exception(resent.error);
        if (!sameUser(session->bundle(), expired))
            throw unauthorizedError();
        co_return resent.take();
    }

    QCoro::Task<MagicLinkSession::RefreshOutcome> refreshing = session->refreshShared(expired->tokens.refreshToken);
    core::detail::Outcome<MagicLinkSession::RefreshOutcome> refreshed =
        co_await core::detail::captureOutcome(std::move(refreshing));
    if (refreshed.error) {
        if (session->bundle() == expired && refreshFailureRevokesSession(refreshed.error)) {
            QCoro::Task<> signingOut = session->forcedSignOut(QStringLiteral("refresh"), refreshed.error);
            co_await std::move(signingOut);
        }
        std::rethrow_exception(first.error);
    }
    const MagicLinkSession::RefreshOutcome outcome = refreshed.take();
    if (!session->isCurrent(stamp))
        std::rethrow_exception(first.error);
    const bool canGoOn = outcome.started ? session->bundle() == expired : sameUser(session->bundle(), expired);
    if (!canGoOn)
        std::rethrow_exception(first.error);
    if (outcome.started) {
        // Listeners hear of the new tokens only after the retried call, so that they do not
        // start new calls before it has finished.
        QCoro::Task<> storing = session->signIn(expired->copyWith(outcome.pair), true);
        co_await std::move(storing);
    }

    QCoro::Task<T> retriedCall = call(outcome.pair.accessToken);
    core::detail::Outcome<T> retried = co_await core::detail::captureOutcome(std::move(retriedCall));
    session->flushPendingNotification();
    if (retried.error)
        std::rethrow_exception(retried.error);
    if (!sameUser(session->bundle(), expired))
        throw unauthorizedError();
    co_return retried.take();
}

}  // namespace detail

// Runs a back-end call as the signed-in user: with the current access token, and when the back
// end answers 401 while the session is unchanged, once more after one token refresh that every
// concurrent caller shares. A 401 for a token that has been replaced meanwhile is sent once
// more with the current token, without a refresh; past the session's limit of refreshes a
// minute, the 401 passes on. A refresh the server refuses (see refreshFailureRevokesSession)
// signs the user out, and the caller gets the first call's 401. Signed out, it throws
// SessionStateError without running the call; when the session changed while the call ran, the
// result is dropped for unauthorizedError(). Other failures pass on unchanged, and the retried
// call is never retried again.
//     auto reading = withAutoRefresh(ref, [client](QString token) { return client->getProfile(token); });
//     co_return co_await std::move(reading);
template <typename Call>
auto withAutoRefresh(std::shared_ptr<MagicLinkSession> session, Call call)
    -> QCoro::Task<typename detail::TaskResult<std::invoke_result_t<Call &, QString>>::type>
{
    using T = typename detail::TaskResult<std::invoke_result_t<Call &, QString>>::type;
    return detail::runWithAutoRefresh<T>(std::move(session), std::function<QCoro::Task<T>(QString)>(std::move(call)));
}

// The same with the session of magicLinkSessionProvider (read, not watched).
template <typename Call>
auto withAutoRefresh(const core::Ref &ref, Call call)
{
    return withAutoRefresh(ref.read(magicLinkSessionProvider), std::move(call));
}

template <typename Call>
auto withAutoRefresh(core::ProviderContainer &container, Call call)
{
    return withAutoRefresh(container.read(magicLinkSessionProvider), std::move(call));
}

}  // namespace ostrel::auth
