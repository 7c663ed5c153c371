/*
 * Obtains, keeps and forgets the bearer token that calls to the call server need. An operation
 * goes through ready(), which loads a stored token and URL and, when they are not there, trades a
 * ticket for a new token in an exchange that concurrent callers share. The state in memory can
 * change while a coroutine is suspended, so the longer steps take a mark first and test it with
 * isCurrent() before they write anything. Loads, saves and token drops queue through serial(),
 * while sign-out removals also go straight to the store.
 */
#include "features/call/data/call_session.h"

#include <client_errors.h>
#include <exceptions.h>

#include <vector>

namespace ostrel::call {

CallSession::CallSession(CallSessionSources sources) : sources_(std::move(sources)) {}

CallSessionMark CallSession::mark() const
{
    return CallSessionMark{sources_.stamp(), epoch_};
}

bool CallSession::isCurrent(const CallSessionMark &mark) const
{
    // Both parts are needed: a wipe() with the same user still signed in leaves the stamp equal,
    // but moves the epoch on, say from 3 to 4, and so outdates the mark.
    return mark.epoch == epoch_ && mark.stamp == sources_.stamp();
}

void CallSession::invalidate()
{
    ++epoch_;
    // Without a new flight, a caller arriving after the sign-out would join the exchange begun
    // before it and get its stale failure.
    exchange_ = std::make_unique<core::SingleFlight<void>>();
}

// Gives 0 for a stale session and -1 for an error of another kind. Neither equals 401, so
// runOperation() rethrows these instead of renewing the token.
int CallSession::failureStatus(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const CallSessionStale &) {
        return 0;
    } catch (const CallApiException &callError) {
        return callError.status();
    } catch (...) {
        return -1;
    }
}

bool CallSession::isAccountDeleted(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const CallApiException &callError) {
        // The code is compared as well because 410 also comes with "ticket_invalid", which
        // exchange() answers with a retry and which must not wipe the session.
        return callError.status() == 410 && callError.code() == QLatin1String("account_deleted");
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> CallSession::serial(std::function<QCoro::Task<void>()> task)
{
    // The chain is held by a local pointer and the turn stays in this coroutine until it ends, so
    // the next task starts only after this one is done or has failed.
    std::shared_ptr<offline::SerialChain> chain = chain_;
    auto turn = co_await chain->next();
    try {
        // The task object lives in this coroutine's frame. A lambda coroutine reaches its captures
        // through that object, so it has to outlast the wait.
        QCoro::Task<void> running = task();
        co_await std::move(running);
    } catch (...) {
        // A failed store task never fails the operation that queued it.
    }
}

QCoro::Task<void> CallSession::load()
{
    // Keeps the session alive while the coroutine is suspended, which requires that the session is
    // owned by a shared_ptr.
    auto self = shared_from_this();
    const CallSessionMark mark = this->mark();
    const std::optional<QString> userId = mark.stamp.userId;
    if (!userId)
        co_return;
    // After dropToken() this still returns early, since owner and flag stay set. The store is not
    // read again and ensure() goes on to an exchange.
    if (loaded_ && owner_ == userId)
        co_return;
    // The previous user's token and client go before the first suspension, so that nobody picks
    // them up while the new user's keys are being read.
    if (owner_ && owner_ != userId) {
        token_.reset();
        client_.reset();
    }
    std::shared_ptr<platform::SecureStore> store = sources_.store;
    auto removeOlder = [store]() -> QCoro::Task<void> {
        co_await store->remove(CallSessionKeys::olderToken);
        co_await store->remove(CallSessionKeys::olderUrl);
    };
    QCoro::Task<void> removing = serial(removeOlder);
    co_await std::move(removing);

    // Filled by the queued task. As serial() swallows errors, a failed read just leaves a value
    // empty, which counts below as nothing stored.
    auto stored = std::make_shared<std::pair<std::optional<QString>, std::optional<QString>>>();
    const QString user = *userId;
    auto readKeys = [store, stored, user]() -> QCoro::Task<void> {
        stored->first = co_await store->read(CallSessionKeys::token(user));
        stored->second = co_await store->read(CallSessionKeys::url(user));
    };
    QCoro::Task<void> reading = serial(readKeys);
    co_await std::move(reading);

    // Another user may have signed in, or a wipe may have run, during the reads. The flag and
    // owner are set only past this check, so an outdated load leaves no trace.
    if (!isCurrent(mark))
        co_return;
    loaded_ = true;
    owner_ = user;
    if (stored->first && stored->second && !stored->second->isEmpty()) {
        const QUrl url(*stored->second);
        // A stored address is held to the same rule as a ticket's.
        if (isAcceptableCallUrl(url)) {
            token_ = *stored->first;
            client_ = sources_.client(url);
        }
    }
}

QCoro::Task<void> CallSession::ensure()
{
    auto self = shared_from_this();
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
    if (token_ && client_)
        co_return;
    // Callers that find no token at the same time wait for one exchange, so only one ticket is
    // spent.
    QCoro::Task<void> joined = exchange_->run([self] { return self->exchange(); });
    co_await std::move(joined);
}

QCoro::Task<CallSession::Pair> CallSession::ready()
{
    auto self = shared_from_this();
    QCoro::Task<void> ensuring = ensure();
    co_await std::move(ensuring);
    // A wipe() can clear the state between the end of ensure() and this point, so success there
    // does not prove that a token is held.
    if (!client_ || !token_)
        throw CallSessionStale();
    co_return Pair{client_, *token_};
}

QCoro::Task<std::optional<CallSession::Pair>> CallSession::current()
{
    auto self = shared_from_this();
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
    if (client_ && token_)
        co_return Pair{client_, *token_};
    co_return std::nullopt;
}

// Turns refusals of the main back end into call errors: 451 stays 451 with status "blocked", while
// 503, an unreadable URL, an empty ticket or an unacceptable URL become 404 "call_disabled". Other
// failures pass through unchanged.
QCoro::Task<api::CallSessionTicket> CallSession::ticket()
{
    auto self = shared_from_this();
    api::CallSessionTicket ticket;
    try {
        QCoro::Task<api::CallSessionTicket> asking = sources_.ticket();
        ticket = co_await std::move(asking);
    } catch (const CallApiException &) {
        throw;
    } catch (const api::FormatError &) {
        // A call URL that is not an address counts as none.
        throw CallApiException(404, QStringLiteral("call_disabled"));
    } catch (const api::OstrelApiException &error) {
        if (error.status() == 451)
            throw CallApiException(451, QStringLiteral("call_unavailable"), Json{{"status", "blocked"}});
        if (error.status() == 503)
            throw CallApiException(404, QStringLiteral("call_disabled"));
        throw;
    }
    // The ticket is a secret: it goes only to a call URL this build accepts.
    if (ticket.ticket.isEmpty() || !isAcceptableCallUrl(ticket.callUrl))
        throw CallApiException(404, QStringLiteral("call_disabled"));
    co_return ticket;
}

// Each attempt asks for a fresh ticket, so a first "ticket_invalid" is worth one retry, and a
// second one reaches the caller. Both attempts use the same mark, so a change of user in between
// ends as stale.
QCoro::Task<void> CallSession::exchange()
{
    auto self = shared_from_this();
    const CallSessionMark mark = this->mark();
    if (!mark.stamp.userId)
        throw CallSessionStale();
    for (int attempt = 1;; ++attempt) {
        try {
            QCoro::Task<void> once = exchangeOnce(mark, *mark.stamp.userId);
            co_await std::move(once);
            co_return;
        } catch (const CallSessionStale &) {
            throw;
        } catch (const CallApiException &error) {
            if (attempt == 1 && error.status() == 410 && error.code() == QLatin1String("ticket_invalid"))
                continue;
            throw;
        }
    }
}

QCoro::Task<void> CallSession::exchangeOnce(CallSessionMark mark, QString userId)
{
    auto self = shared_from_this();
    QCoro::Task<api::CallSessionTicket> asking = ticket();
    const api::CallSessionTicket granted = co_await std::move(asking);
    // The check is repeated after each wait, so a ticket granted to one user is not sent, and its
    // token not kept, once the session has changed.
    if (!isCurrent(mark))
        throw CallSessionStale();
    std::shared_ptr<CallApiClient> client = sources_.client(granted.callUrl);
    QString deviceName;
    {
        QCoro::Task<QString> naming = sources_.deviceName();
        deviceName = co_await std::move(naming);
    }
    if (!isCurrent(mark))
        throw CallSessionStale();
    Json body = Json::object();
    body["ticket"] = granted.ticket.toStdString();
    body["device_name"] = deviceName.toStdString();
    QCoro::Task<Json> sending = client->send("POST", client->endpoint(QStringLiteral("/auth/ostrel")), std::move(body));
    const Json answer = co_await std::move(sending);
    if (!isCurrent(mark))
        throw CallSessionStale();
    const auto found = answer.find("token");
    const QString token = found == answer.end() || found->is_null() ? QString() : api::jsonText(*found);
    if (token.isEmpty())
        throw CallApiException(502, QStringLiteral("no_token"));

    // Nothing suspends between the last check and these four assignments, so they take effect
    // together for the user of the mark.
    token_ = token;
    client_ = client;
    owner_ = userId;
    loaded_ = true;
    std::shared_ptr<platform::SecureStore> store = sources_.store;
    const QString url = granted.callUrl.toString(QUrl::FullyEncoded);
    std::weak_ptr<CallSession> weak = self;
    auto storing = [store, weak, mark, userId, token, url]() -> QCoro::Task<void> {
        auto session = weak.lock();
        // The task may have waited in the chain while a wipe() ran. The mark is tested again so
        // that a forgotten token is not written after all.
        if (!session || !session->isCurrent(mark))
            co_return;
        co_await store->write(CallSessionKeys::token(userId), token);
        co_await store->write(CallSessionKeys::url(userId), url);
    };
    QCoro::Task<void> queued = serial(storing);
    co_await std::move(queued);
}

QCoro::Task<void> CallSession::dropToken()
{
    auto self = shared_from_this();
    const std::optional<QString> owner = owner_;
    // Cleared before the wait, so a new caller cannot take the refused token. The client and the
    // stored URL stay, as only the token was refused.
    token_.reset();
    if (!owner)
        co_return;
    std::shared_ptr<platform::SecureStore> store = sources_.store;
    const QString user = *owner;
    auto removing = [store, user]() -> QCoro::Task<void> { co_await store->remove(CallSessionKeys::token(user)); };
    QCoro::Task<void> queued = serial(removing);
    co_await std::move(queued);
}

namespace {

// Every removal is asked for before the first is awaited: each is in effect once asked for, so
// none waits on the disk write of another.
QCoro::Task<void> removeKeys(std::shared_ptr<platform::SecureStore> store, std::optional<QString> owner,
                             std::optional<QString> signedOut = std::nullopt)
{
    std::vector<QString> keys{CallSessionKeys::olderToken, CallSessionKeys::olderUrl};
    // An equal signedOut is skipped so that no key is removed twice: owner "a" with signedOut "a"
    // gives four keys in all, and with signedOut "b" six.
    for (const std::optional<QString> &user : {owner, signedOut != owner ? signedOut : std::nullopt}) {
        if (user) {
            keys.push_back(CallSessionKeys::token(*user));
            keys.push_back(CallSessionKeys::url(*user));
        }
    }
    std::vector<QCoro::Task<void>> removing;
    for (const QString &key : keys)
        removing.push_back(store->remove(key));
    for (QCoro::Task<void> &task : removing) {
        try {
            co_await std::move(task);
        } catch (...) {
            // A store that cannot be written keeps the key; the sign-out goes on.
        }
    }
}

}  // namespace

// Bypasses serial(), so it does not wait for queued store tasks, and leaves the epoch alone, so
// marks taken earlier stay current.
QCoro::Task<void> CallSession::removeStored(std::optional<QString> signedOut)
{
    auto self = shared_from_this();
    QCoro::Task<void> removing = removeKeys(sources_.store, owner_, std::move(signedOut));
    co_await std::move(removing);
}

// The epoch moves first, which makes loads and exchanges in flight stale. The owner is copied
// before the reset because its key names depend on it, and the memory is empty before the first
// wait. Both removals are started before either is awaited.
QCoro::Task<void> CallSession::wipe()
{
    auto self = shared_from_this();
    invalidate();
    const std::optional<QString> owner = owner_;
    token_.reset();
    client_.reset();
    owner_.reset();
    loaded_ = false;
    std::shared_ptr<platform::SecureStore> store = sources_.store;
    QCoro::Task<void> removingNow = removeKeys(store, owner);
    // Removed once more after the store tasks in flight, so that a token being saved cannot come back.
    auto removing = [store, owner]() { return removeKeys(store, owner); };
    QCoro::Task<void> queued = serial(removing);
    co_await std::move(removingNow);
    co_await std::move(queued);
}

}  // namespace ostrel::call
