/*
 * Holds the signed-in bundle in memory, mirrors it to the secure store and lets concurrent callers
 * share one token refresh. The coroutines that go on using the session after a suspension keep a
 * QPointer to it, and often the bundle pointer they started with, because a sign-in, a sign-out or
 * destruction can come in between. A refresh runs from refreshShared through runRefresh to
 * joinRefresh and yields a pair without storing it; that is left to whoever started it, through
 * signIn. Memory changes before the store does, and a failed delete stays marked in m_clearPending
 * for a later sign-in or sign-out.
 */
#include "features/auth/application/magic_link_session.h"

#include "core/async/with_timeout.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/quit_wait.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::auth {

namespace {

const QString kBreadcrumbCategory = QStringLiteral("auth.magic_link");

// An exception_ptr shows its content only when rethrown. It must not be null, which
// std::rethrow_exception does not allow.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void breadcrumb(const QString &message, platform::BreadcrumbLevel level, const std::exception_ptr &error)
{
    platform::CrashReporter::instance().addBreadcrumb(kBreadcrumbCategory, message, level,
                                                      {{QStringLiteral("error"), errorText(error)}});
}

// Used for the probe's refresh. RefreshLimitReached, for one, ends in the catch-all and so keeps
// the session.
bool refusedByStatus(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::MagicLinkException &e) {
        return e.status() == 401 || e.status() == 403;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool refreshFailureRevokesSession(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        // Has to come before the general test, which would count this 403 as well: 403 with
        // "access.denied" gives false, 403 with another code gives true.
        if (e.status() == 403 && e.code() == QLatin1String("access.denied"))
            return false;
        return e.status() == 401 || e.status() == 403;
    } catch (const api::MagicLinkException &e) {
        return e.status() == 401 || e.status() == 403;
    } catch (...) {
        return false;
    }
}

MagicLinkSession::MagicLinkSession(std::shared_ptr<platform::SecureStore> store,
                                   std::shared_ptr<api::MagicLinkAuthClient> client,
                                   std::optional<MobileAuthBundle> initialBundle, OnForcedSignOut onForcedSignOut,
                                   Options options, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_client(std::move(client)),
      m_onForcedSignOut(std::move(onForcedSignOut)), m_options(options)
{
    // A null m_bundle is what signed out means throughout; the generation starts at 0 either way.
    if (initialBundle)
        m_bundle = std::make_shared<const MobileAuthBundle>(std::move(*initialBundle));
}

MagicLinkSession::~MagicLinkSession() = default;

std::optional<QString> MagicLinkSession::userId() const
{
    if (!m_bundle)
        return std::nullopt;
    return m_bundle->userId;
}

QCoro::Task<std::optional<MobileAuthBundle>> MagicLinkSession::restore(std::shared_ptr<platform::SecureStore> store)
{
    std::exception_ptr failure;
    try {
        const std::optional<QString> text = co_await store->read(kMagicLinkSessionKey);
        // An empty entry counts as no session and leaves no breadcrumb, unlike text that fails to
        // parse.
        if (!text || text->isEmpty())
            co_return std::nullopt;
        const api::Json json = api::Json::parse(text->toStdString());
        if (!json.is_object())
            throw api::JsonReadError("the stored session is not a JSON object");
        co_return MobileAuthBundle::fromJson(json);
    } catch (const api::Json::parse_error &) {
        // The parser's message quotes the text, which holds the tokens.
        failure = std::make_exception_ptr(api::JsonReadError("the stored session is not valid JSON"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through one of the handlers, so failure is set, as errorText requires.
    breadcrumb(QStringLiteral("MagicLinkSession.restore failed"), platform::BreadcrumbLevel::Warning, failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<MobileAuthBundle>> restoreSessionAtStartup(std::shared_ptr<platform::SecureStore> store,
                                                                      std::chrono::milliseconds limit)
{
    try {
        QCoro::Task<std::optional<MobileAuthBundle>> restoring = MagicLinkSession::restore(std::move(store));
        const auto restored = co_await core::withTimeout(std::move(restoring), limit);
        // Two layers of optional: the outer one is empty after a time-out, the inner one when no
        // bundle could be restored. Only the outer one is removed here.
        if (restored)
            co_return *restored;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> MagicLinkSession::signIn(MobileAuthBundle bundle, bool deferNotify)
{
    // Turns null if the session is destroyed during an await, so it is tested before members are
    // touched again.
    QPointer<MagicLinkSession> self(this);
    // Compared before m_bundle is replaced. From signed out to user A the generation goes up, new
    // tokens for A keep it, and from A to B it goes up again.
    if (userId() != std::optional<QString>(bundle.userId))
        ++m_generation;
    const auto current = std::make_shared<const MobileAuthBundle>(std::move(bundle));
    // Set before the first await, so that callers see the new tokens at once; the local pointer
    // later tells whether this very bundle is still current.
    m_bundle = current;

    // An earlier delete failed, so an old record may still be stored. Removing it first keeps a
    // failed write below from leaving that record for the next start.
    if (m_clearPending) {
        QCoro::Task<> clearing = clearStored();
        co_await std::move(clearing);
        if (!self)
            co_return;
    }
    // The copy keeps the store alive through the await even if the session goes away.
    auto store = m_store;
    try {
        const QString text = QString::fromStdString(current->toJson().dump());
        co_await store->write(kMagicLinkSessionKey, text);
    } catch (...) {
        // The session stays signed in for this run; the next start will not find it.
    }
    if (!self)
        co_return;
    // A sign-in or sign-out that came meanwhile has told the listeners itself.
    if (m_bundle != current)
        co_return;
    // A flag, not a count: two deferred sign-ins before a flush lead to one changed().
    if (deferNotify)
        m_notifyPending = true;
    else
        emit changed();
}

QCoro::Task<> MagicLinkSession::signOut()
{
    QPointer<MagicLinkSession> self(this);
    if (m_bundle) {
        // Copied out before the reset, because the revoke below still needs it.
        const QString refreshToken = m_bundle->tokens.refreshToken;
        ++m_generation;
        m_bundle.reset();
        // Frees the slot for the next session's refresh. The running one holds its own flight and
        // still answers the callers waiting on it.
        m_inFlightRefresh.reset();
        m_notifyPending = false;
        // Emitted once the state is fully reset, since directly connected listeners run inside
        // this call and may read the session or even destroy it.
        emit changed();
        if (!self)
            co_return;
        // Not awaited: a QCoro task starts at once and goes on when its handle is dropped. It is
        // static and owns its client and token, so it does not depend on the session.
        if (m_client)
            revokeOnBff(m_client, refreshToken);
    } else if (!m_clearPending) {
        // Nothing to drop and nothing left to delete. With m_clearPending set the call goes on
        // instead, so signing out again retries a failed delete.
        co_return;
    }
    QCoro::Task<> clearing = clearStored();
    co_await std::move(clearing);
}

QCoro::Task<> MagicLinkSession::forcedSignOut(QString via, std::exception_ptr error)
{
    // Runs while m_bundle is still set, so the callback can still see whose session is ending.
    if (m_onForcedSignOut) {
        try {
            m_onForcedSignOut(via, error);
        } catch (...) {
            // Recording why must never keep the user signed in.
        }
    }
    QCoro::Task<> signingOut = signOut();
    co_await std::move(signingOut);
}

void MagicLinkSession::flushPendingNotification()
{
    // runWithAutoRefresh flushes after every retried call, also when it joined a refresh and
    // deferred nothing itself.
    if (!m_notifyPending)
        return;
    // Lowered before the signal, so that a listener calling back in here does not emit a second
    // time.
    m_notifyPending = false;
    emit changed();
}

QCoro::Task<> MagicLinkSession::revokeOnBff(std::shared_ptr<api::MagicLinkAuthClient> client, QString refreshToken)
{
    // Taken before the request starts: a quit that follows the sign-out at once waits for it,
    // instead of closing the client under it and leaving the token valid on the server.
    const platform::QuitWait::Hold quitWaits = platform::QuitWait::instance().hold();
    try {
        co_await client->logout(std::move(refreshToken));
    } catch (...) {
        breadcrumb(QStringLiteral("MagicLinkSession._revokeOnBff failed"), platform::BreadcrumbLevel::Warning,
                   std::current_exception());
    }
}

QCoro::Task<> MagicLinkSession::clearStored()
{
    QPointer<MagicLinkSession> self(this);
    auto store = m_store;
    bool cleared = false;
    try {
        co_await store->remove(kMagicLinkSessionKey);
        cleared = true;
    } catch (...) {
        breadcrumb(QStringLiteral("MagicLinkSession._clear failed"), platform::BreadcrumbLevel::Error,
                   std::current_exception());
    }
    // Both signIn and signOut read this flag to decide whether a delete is still owed.
    if (self)
        m_clearPending = !cleared;
}

QCoro::Task<MagicLinkSession::RefreshOutcome> MagicLinkSession::refreshShared(QString refreshToken)
{
    // The joiner's own refreshToken goes unused; it gets the result of the refresh already
    // running.
    if (m_inFlightRefresh)
        return joinRefresh(m_inFlightRefresh, false);
    auto flight = std::make_shared<RefreshFlight>();
    // Delivers a refusal through a flight that is already finished. It is never put in
    // m_inFlightRefresh, so nobody can join a refusal.
    const auto refused = [&flight](std::exception_ptr error) {
        flight->outcome.emplace();
        flight->outcome->error = std::move(error);
        flight->done.fire();
        return joinRefresh(std::move(flight), true);
    };
    if (!m_client)
        return refused(std::make_exception_ptr(std::logic_error("the session has no sign-in client")));
    const auto now = m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
    // Starts are in time order, so old ones leave from the front. With the limit at 3 and starts
    // at 0, 10 and 20 s, a call at 59 s is refused, while one at 60 s drops the first and may
    // start.
    while (!m_refreshStarts.empty() && now - m_refreshStarts.front() >= std::chrono::minutes(1))
        m_refreshStarts.pop_front();
    if (int(m_refreshStarts.size()) >= m_options.refreshesPerMinute)
        return refused(std::make_exception_ptr(RefreshLimitReached()));
    m_refreshStarts.push_back(now);
    // Filled before runRefresh, which begins inside the call and could finish there; filled
    // afterwards, the slot would hold a finished refresh.
    m_inFlightRefresh = flight;
    runRefresh(m_client, std::move(refreshToken), flight, QPointer<MagicLinkSession>(this));
    return joinRefresh(std::move(flight), true);
}

QCoro::Task<MagicLinkSession::RefreshOutcome> MagicLinkSession::joinRefresh(std::shared_ptr<RefreshFlight> flight,
                                                                           bool started)
{
    co_await flight->done.wait();
    // All waiters read the same outcome: a failure is thrown here in each of them.
    co_return RefreshOutcome{flight->outcome->get(), started};
}

QCoro::Task<> MagicLinkSession::runRefresh(std::shared_ptr<api::MagicLinkAuthClient> client, QString refreshToken,
                                           std::shared_ptr<RefreshFlight> flight, QPointer<MagicLinkSession> session)
{
    QCoro::Task<MobileTokenPair> refreshing = client->refresh(std::move(refreshToken));
    // A failure is captured as a value, so the steps below run either way. The slot is compared
    // with this flight because a sign-out may have freed it for a newer refresh.
    flight->outcome = co_await core::detail::captureOutcome(std::move(refreshing));
    // Emptied before anyone resumes: a finished refresh is never joined again, and a caller
    // that hits 401 later starts a fresh one with the tokens then current.
    if (session && session->m_inFlightRefresh == flight)
        session->m_inFlightRefresh.reset();
    // Comes after the outcome is set, because joinRefresh dereferences it on waking.
    flight->done.fire();
}

QCoro::Task<> MagicLinkSession::storeProbedRefresh(QPointer<MagicLinkSession> session, BundleRef probed,
                                                   QCoro::Task<RefreshOutcome> refreshing)
{
    const RefreshOutcome refreshed = co_await std::move(refreshing);
    // The server has rotated the refresh token: dropping the new pair would leave the session
    // on a token that the next refresh gets refused with.
    if (!session || session->m_bundle != probed)
        co_return;
    // The user stays the same, so the generation does too and stamps taken earlier remain current.
    QCoro::Task<> signingIn = session->signIn(probed->copyWith(refreshed.pair));
    co_await std::move(signingIn);
}

QCoro::Task<> MagicLinkSession::probeFreshness()
{
    if (!m_client || !m_bundle)
        co_return;
    QPointer<MagicLinkSession> self(this);
    const BundleRef probed = m_bundle;
    auto client = m_client;
    const Options options = m_options;

    std::optional<bool> accepted;
    try {
        QCoro::Task<bool> asking = client->whoami(probed->tokens.accessToken);
        accepted = co_await core::withTimeout(std::move(asking), options.probeWhoamiLimit);
    } catch (...) {
        co_return;  // network or server trouble says nothing about the session
    }
    // Goes on only after a clear refusal: no value means a time-out, and another bundle means the
    // answer concerns tokens already replaced.
    if (!self || !accepted || *accepted || m_bundle != probed)
        co_return;

    std::exception_ptr failure;
    try {
        // A time-out keeps the session. Whoever started a joined refresh stores its pair; the
        // probe's own refresh stores its pair when it arrives, even after the wait ended.
        const bool joining = m_inFlightRefresh != nullptr;
        // The slot is looked at before this call, because refreshShared fills it itself and the
        // probe's own refresh would then pass for a joined one.
        QCoro::Task<RefreshOutcome> refreshing = refreshShared(probed->tokens.refreshToken);
        if (joining) {
            co_await core::withTimeout(std::move(refreshing), options.probeRefreshLimit);
        } else {
            QCoro::Task<> storing = storeProbedRefresh(self, probed, std::move(refreshing));
            co_await core::withTimeout(std::move(storing), options.probeRefreshLimit);
        }
    } catch (...) {
        // Kept for later, because co_await is not allowed inside a handler.
        failure = std::current_exception();
    }
    // If the user signed in again meanwhile, the refusal concerns the old tokens and the new
    // session stays.
    if (failure && self && m_bundle == probed && refusedByStatus(failure)) {
        QCoro::Task<> signingOut = forcedSignOut(QStringLiteral("probe"), failure);
        co_await std::move(signingOut);
    }
}

}  // namespace ostrel::auth
